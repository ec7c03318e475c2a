// When the control that had the focus goes away under it (removed, disabled or hidden by the
// action it started), the browser leaves the focus on the page body, where the keyboard path
// ends. The frame brings it back into the same screen: to that control once it can take the focus
// again (a failed save enables its button again), else into the topmost open dialog, else to the
// current page's heading. A control that disables itself while its own work runs, outside the
// frame's busy flag (the update check and installation), says so with aria-busy: the focus waits
// for that control to come back, however long the work takes. A press on an empty spot blurs a
// control that stays usable: that is the user's choice and is left alone.

import { useCallback, useEffect, useRef } from "react";
import { firstFocusIn, topDialog } from "../components/Dialog";
import { focusLostOrIn } from "../lib/focus";

function usable(el: HTMLElement): boolean {
  if (!el.isConnected || (el as HTMLButtonElement).disabled) return false;
  return typeof el.checkVisibility === "function" ? el.checkVisibility({ visibilityProperty: true }) : true;
}

/** True while `el` is disabled by its own work, which it marks as running. */
function workingItself(el: HTMLElement): boolean {
  return el.isConnected && (el as HTMLButtonElement).disabled && el.getAttribute("aria-busy") === "true";
}

/** The sensible place when the control itself is gone: the topmost dialog, else the page's heading. */
export function screenFocusTarget(): HTMLElement | null {
  const box = topDialog();
  if (box) return firstFocusIn(box) ?? null;
  const target = document.querySelector<HTMLElement>("main h1") ?? document.querySelector<HTMLElement>("main");
  // Headings take the focus only from the program, never from Tab.
  if (target && !target.hasAttribute("tabindex")) target.tabIndex = -1;
  return target;
}

export function useFocusRescue(busy: boolean) {
  const lost = useRef<HTMLElement | null>(null);
  const busyRef = useRef(busy);
  busyRef.current = busy;
  // Watches the page while the focus waits for a control at work: its end changes the control's
  // attributes, and a removal of the control changes the tree around it.
  const watch = useRef<MutationObserver | null>(null);
  const stopWatch = useCallback(() => {
    watch.current?.disconnect();
    watch.current = null;
  }, []);

  // `ending`: the action that disabled the control has finished, so a control still unusable is gone.
  const check = useCallback(
    (ending: boolean) => {
      const control = lost.current;
      if (!control) return stopWatch();
      if (!focusLostOrIn()) {
        lost.current = null;
        return stopWatch();
      }
      if (usable(control)) {
        lost.current = null;
        stopWatch();
        control.focus();
        return;
      }
      if (workingItself(control)) {
        if (!watch.current) {
          watch.current = new MutationObserver(() => check(false));
          watch.current.observe(document.body, {
            subtree: true,
            childList: true,
            attributes: true,
            attributeFilter: ["disabled", "aria-busy", "hidden", "class", "style"],
          });
        }
        return;
      }
      stopWatch();
      // Disabled while the action runs: wait for its end, when the control may come back.
      if (!ending && busyRef.current && control.isConnected && (control as HTMLButtonElement).disabled) return;
      lost.current = null;
      screenFocusTarget()?.focus();
    },
    [stopWatch],
  );

  useEffect(() => {
    const onFocusOut = (event: FocusEvent) => {
      const control = event.target;
      if (event.relatedTarget !== null || !(control instanceof HTMLElement)) return;
      // Still there and usable when it lost the focus: a press elsewhere, or the window left.
      if (usable(control) && control.isConnected) {
        // A removal in progress may still show the node as connected; look again after it.
        setTimeout(() => {
          if (!control.isConnected && focusLostOrIn()) {
            lost.current = control;
            check(false);
          }
        }, 0);
        return;
      }
      lost.current = control;
      setTimeout(() => check(false), 0);
    };
    document.addEventListener("focusout", onFocusOut);
    return () => {
      document.removeEventListener("focusout", onFocusOut);
      stopWatch();
    };
  }, [check, stopWatch]);

  useEffect(() => {
    if (!busy) check(true);
  }, [busy, check]);
}
