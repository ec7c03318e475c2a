// An inline confirmation ("…?" with "Abbrechen" and the action): it takes the focus on its first
// button when it appears, so the keyboard is where the question is, and when it goes without the
// focus having moved on it gives the focus back to the control that asked for it, or near there
// when that control went with the answer.
//
// A question inside a dialog lies over that dialog's content: while it is open the rest of the
// box is inert, Tab and Shift+Tab go round its own buttons, and Escape, wherever the focus is,
// answers "Abbrechen" and goes no further, so the dialog beneath stays open and nothing hidden
// under the question (a form's submit button, say) can be reached. A question in a page row holds
// Tab while the focus is inside it and answers Escape unless the focus is in the navigation.

import { useLayoutEffect, useRef, type ReactNode } from "react";
import { focusLostOrIn, focusNear, holdTab, moveFocus, noteOpener, placeOf, tabStops, topDialog } from "../lib/focus";

interface ConfirmationProps {
  className: string;
  label: string;
  /** What its first button does: closes the question and changes nothing. */
  onCancel: () => void;
  children: ReactNode;
}

// The boxes of the open questions, oldest first; only the newest answers the keyboard.
const openQuestions: HTMLElement[] = [];

/** Makes everything in `host` inert except `box` and its ancestors; returns what was changed. */
function muteAround(box: HTMLElement, host: HTMLElement): HTMLElement[] {
  const muted: HTMLElement[] = [];
  for (let node: HTMLElement = box; node !== host && node.parentElement; node = node.parentElement) {
    for (const sibling of Array.from(node.parentElement.children)) {
      if (sibling === node || !(sibling instanceof HTMLElement) || sibling.hasAttribute("inert")) continue;
      sibling.setAttribute("inert", "");
      muted.push(sibling);
    }
  }
  return muted;
}

export function Confirmation({ className, label, onCancel, children }: ConfirmationProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const onCancelRef = useRef(onCancel);
  onCancelRef.current = onCancel;

  // A layout effect, so the focus is handed back before the box leaves the document (see Dialog).
  useLayoutEffect(() => {
    const box = boxRef.current;
    const asker = placeOf(document.activeElement);
    if (!box) return;
    noteOpener(box, asker);
    const host = box.parentElement?.closest<HTMLElement>('[role="dialog"]') ?? null;
    const muted = host ? muteAround(box, host) : [];
    openQuestions.push(box);
    moveFocus(tabStops(box)[0]);

    // In the capture phase, so the question answers before the dialog or the navigation beneath.
    const onKey = (event: KeyboardEvent) => {
      if (openQuestions[openQuestions.length - 1] !== box) return;
      // A dialog opened above the question answers the keyboard itself.
      if (topDialog() !== host) return;
      const active = document.activeElement;
      const inside = active instanceof Node && box.contains(active);
      if (event.key === "Escape") {
        if (!host && !inside && active?.closest("aside")) return;
        event.preventDefault();
        event.stopPropagation();
        onCancelRef.current();
        return;
      }
      if ((host || inside) && holdTab(box, event)) event.stopPropagation();
    };
    document.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      const index = openQuestions.indexOf(box);
      if (index >= 0) openQuestions.splice(index, 1);
      for (const el of muted) el.removeAttribute("inert");
      if (focusLostOrIn(box)) focusNear(asker, box);
    };
  }, []);

  return (
    <div ref={boxRef} className={className} role="alertdialog" aria-label={label}>
      {children}
    </div>
  );
}
