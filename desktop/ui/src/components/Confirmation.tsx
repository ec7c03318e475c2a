// An inline confirmation ("…?" with "Abbrechen" and the action): it takes the focus on its first
// button when it appears, so the keyboard is where the question is, and when it goes without the
// focus having moved on it gives the focus back to the control that asked for it. It lies above
// its dialog or row, so Escape inside it answers "Abbrechen" and goes no further: the dialog
// beneath stays open.

import { useEffect, useRef, type ReactNode } from "react";
import { focusLostOrIn } from "../lib/focus";

interface ConfirmationProps {
  className: string;
  label: string;
  /** What its first button does: closes the question and changes nothing. */
  onCancel: () => void;
  children: ReactNode;
}

export function Confirmation({ className, label, onCancel, children }: ConfirmationProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const box = boxRef.current;
    const asker = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    box?.querySelector<HTMLElement>("button:not(:disabled)")?.focus();
    return () => {
      if (focusLostOrIn(box) && asker?.isConnected) asker.focus();
    };
  }, []);
  return (
    <div
      ref={boxRef}
      className={className}
      role="alertdialog"
      aria-label={label}
      onKeyDown={(event) => {
        if (event.key !== "Escape") return;
        event.preventDefault();
        event.stopPropagation();
        onCancel();
      }}
    >
      {children}
    </div>
  );
}
