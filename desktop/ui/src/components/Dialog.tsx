// Modal dialog and drawer: keeps the keyboard inside its box, closes on Escape and on a press on
// the backdrop, and hands the focus back to where it came from. Each open dialog listens on its
// own, so Escape closes every dialog that is open at that moment. The topmost open dialog shows
// the frame's error text, which the overlay would otherwise hide.

import { useEffect, useId, useRef, type ReactNode } from "react";
import { X } from "lucide-react";
import { ErrorBanner, useDialogError } from "./FrameError";

interface DialogProps {
  title: string;
  children?: ReactNode;
  onClose: () => void;
  wide?: boolean;
  drawer?: boolean;
}

const CONTROLS = new Set(["BUTTON", "INPUT", "SELECT", "TEXTAREA"]);

// Walks the box in document order; a selector list is not relied on for the order.
function controls(box: HTMLElement, pick: (el: HTMLElement) => boolean): HTMLElement[] {
  return Array.from(box.querySelectorAll<HTMLElement>("*")).filter(pick);
}
const isFirstFocus = (el: HTMLElement) => el.hasAttribute("autofocus") || CONTROLS.has(el.tagName);
const isTabStop = (el: HTMLElement) => CONTROLS.has(el.tagName) && !(el as HTMLButtonElement).disabled;

export function Dialog({ title, children, onClose, wide = false, drawer = false }: DialogProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const headingId = useId();
  const frameError = useDialogError();

  useEffect(() => {
    const box = boxRef.current;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (box) controls(box, isFirstFocus)[0]?.focus();

    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        onCloseRef.current();
        return;
      }
      if (event.key !== "Tab" || !box) return;
      const stops = controls(box, isTabStop);
      if (stops.length === 0) return;
      const first = stops[0];
      const last = stops[stops.length - 1];
      if (event.shiftKey && document.activeElement === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && document.activeElement === last) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      previous?.focus();
    };
  }, []);

  const overlayClass = drawer ? "overlay drawer-overlay" : "overlay";
  const boxClass = ["dialog", wide && "dialog-wide", drawer && "drawer"].filter(Boolean).join(" ");
  return (
    <div
      className={overlayClass}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div ref={boxRef} className={boxClass} role="dialog" aria-modal="true" aria-labelledby={headingId}>
        <div className="dialog-header">
          <h2 id={headingId}>{title}</h2>
          <button type="button" className="icon-button" aria-label="Schließen" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        {frameError.error !== "" && (
          <ErrorBanner
            className="error-banner dialog-error"
            message={frameError.error}
            onClose={() => {
              frameError.clear();
              // The button goes with the message; the focus stays inside the box.
              if (boxRef.current) controls(boxRef.current, isFirstFocus)[0]?.focus();
            }}
          />
        )}
        {children}
      </div>
    </div>
  );
}
