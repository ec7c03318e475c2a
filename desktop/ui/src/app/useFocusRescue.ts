// When the control that had the focus goes away under it (removed, disabled or hidden by the
// action it started), the browser leaves the focus on the page body, where the keyboard path
// ends. The frame brings it back into the same screen: to that control once it can take the focus
// again (a failed save enables its button again), else to the control in sight nearest to where it
// was (lib/focus). A control that disables itself while its own work runs, outside the frame's
// busy flag (the update check and installation), says so with aria-busy: the focus waits for that
// control to come back, however long the work takes. A layer's opener that is disabled when the
// layer closes is waited for in the same way. A press on an empty spot blurs a control that
// stays usable: that is the user's choice and is left alone.
//
// One engine tells of a focused control's removal by a focusout, the other tells nothing: the
// frame also watches the document for the focused control leaving it.

import { useCallback, useEffect, useRef } from "react";
import { focusLostOrIn, focusNear, moveFocus, onDisabledControl, placeOf, usable, type Place } from "../lib/focus";

/** True while `el` is disabled by its own work, which it marks as running. */
function workingItself(el: HTMLElement): boolean {
  return el.isConnected && (el as HTMLButtonElement).disabled && el.getAttribute("aria-busy") === "true";
}

export function useFocusRescue(busy: boolean) {
  // Where the focus is (kept as it moves) and the place whose control lost it.
  const current = useRef<Place | null>(null);
  const lost = useRef<Place | null>(null);
  const busyRef = useRef(busy);
  busyRef.current = busy;
  // True while the rescue itself hands the focus on, which decides and defers nothing.
  const deciding = useRef(false);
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
      const place = lost.current;
      if (!place) return stopWatch();
      if (!focusLostOrIn()) {
        lost.current = null;
        return stopWatch();
      }
      const control = place.el;
      if (usable(control)) {
        lost.current = null;
        stopWatch();
        moveFocus(control);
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
      deciding.current = true;
      try {
        focusNear(place);
      } finally {
        deciding.current = false;
      }
    },
    [stopWatch],
  );

  // A layer's opener that is disabled when the layer closes is looked at again once the change has
  // settled: the change that closes the layer may enable it a moment later, or the action that
  // closed it still runs, and then it is waited for. In the rescue's own look it is waited for
  // only while the action runs.
  useEffect(() => {
    onDisabledControl((place) => {
      if (deciding.current && !busyRef.current) return false;
      lost.current = place;
      if (!deciding.current) setTimeout(() => check(false), 0);
      return true;
    });
    return () => onDisabledControl(null);
  }, [check]);

  useEffect(() => {
    const lose = (place: Place) => {
      lost.current = place;
      // After the rest of the change: a closing layer hands the focus back itself.
      setTimeout(() => check(false), 0);
    };
    const onFocusIn = (event: FocusEvent) => {
      current.current = placeOf(event.target as Element | null);
    };
    const onFocusOut = (event: FocusEvent) => {
      const control = event.target;
      if (event.relatedTarget !== null || !(control instanceof HTMLElement)) return;
      // Its place now, while it still has a box; the one from when it took the focus once it has none.
      const fresh = control.isConnected && control.getClientRects().length > 0 ? placeOf(control) : null;
      const place = fresh ?? (current.current?.el === control ? current.current : placeOf(control));
      if (!place) return;
      // Still there and usable when it lost the focus: a press elsewhere, or the window left.
      if (usable(control)) {
        // A removal in progress may still show the node as connected; look again after it.
        setTimeout(() => {
          if (!control.isConnected && focusLostOrIn() && lost.current === null) lose(place);
        }, 0);
        return;
      }
      lose(place);
    };
    // The removal that no focusout tells of: the focused control has left the document and the
    // focus lies on the body.
    const removals = new MutationObserver(() => {
      const place = current.current;
      if (!place || place.el.isConnected || lost.current !== null || !focusLostOrIn()) return;
      current.current = null;
      lose(place);
    });
    removals.observe(document.body, { subtree: true, childList: true });
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("focusout", onFocusOut);
    return () => {
      document.removeEventListener("focusin", onFocusIn);
      document.removeEventListener("focusout", onFocusOut);
      removals.disconnect();
      stopWatch();
    };
  }, [check, stopWatch]);

  useEffect(() => {
    if (!busy) check(true);
  }, [busy, check]);
}
