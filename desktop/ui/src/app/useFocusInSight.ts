// Keeps the focused element in sight: wherever the focus moves (Tab, an action, a dialog opening
// or closing) and whenever a notice appears or the window changes its size, the element must lie
// wholly in the window and not under the sticky top bar, a form's sticky footer or the notice.
// Runs a frame after the focus moved, when the browser's own scroll to it is done, and after
// running slides (the drawer, the menu), whose moving boxes would give wrong positions.
// A focus that a pointer press gave moves nothing while its element is in sight: the press was
// aimed at it where it lies, and the scroll padding would pull a control near an edge from
// under the pointer (the browser's own scroll on such a press is taken back). A focus that the
// page gave (lib/focus) is brought in sight by the page itself.

import { useEffect } from "react";
import { givenByPage, keepFocusInSight, keepPressedPlace, noteKey, notePress, noteRelease } from "../lib/focus";

/** A press on a label focuses its control on the click, and the browser then scrolls the control
 *  clear by the scroll padding however visible it is; focused a moment earlier, where it lies, it
 *  is left there (and brought clear by the watch only when it is hidden). It is focused as the
 *  press would focus it, not as the page gives a focus: without the keyboard's ring, which
 *  WebKitGTK shows for a focus by script after keyboard use, and the watch, which sees a press,
 *  moves nothing for a control in sight. */
function focusLabelledControl(event: MouseEvent) {
  // A click that no pointer made (Enter or Space on a button) has no count of presses.
  if (event.detail === 0 || !(event.target instanceof Element)) return;
  const control = event.target.closest("label")?.control;
  if (control instanceof HTMLElement && document.activeElement !== control) {
    control.focus({ preventScroll: true, focusVisible: false });
  }
}

function onFocusIn(event: FocusEvent) {
  if (givenByPage(event.target)) return;
  keepPressedPlace();
  keepFocusInSight();
}

/** Installs the watch on the focus; `notice` is the notice text, whose bar may cover the focus. */
export function useFocusInSight(notice: string) {
  useEffect(() => {
    document.addEventListener("pointerdown", notePress, true);
    document.addEventListener("pointerup", noteRelease, true);
    document.addEventListener("keydown", noteKey, true);
    document.addEventListener("click", focusLabelledControl, true);
    document.addEventListener("focusin", onFocusIn);
    window.addEventListener("resize", keepFocusInSight);
    return () => {
      document.removeEventListener("pointerdown", notePress, true);
      document.removeEventListener("pointerup", noteRelease, true);
      document.removeEventListener("keydown", noteKey, true);
      document.removeEventListener("click", focusLabelledControl, true);
      document.removeEventListener("focusin", onFocusIn);
      window.removeEventListener("resize", keepFocusInSight);
    };
  }, []);
  useEffect(() => {
    if (notice) keepFocusInSight();
  }, [notice]);
}
