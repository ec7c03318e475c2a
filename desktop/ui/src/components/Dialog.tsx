// Modal dialog and drawer: keeps the keyboard inside its box (every element Tab can reach, links
// among them), closes on Escape and on a press on the backdrop, and hands the focus back to where
// it came from. Only the topmost open dialog answers the keyboard, so Escape in a dialog above the
// drawer leaves the drawer open; a question open inside the box answers Escape before it. The
// topmost open dialog shows the frame's error text, which the overlay would otherwise hide.

import { useEffect, useId, useRef, type ReactNode } from "react";
import { X } from "lucide-react";
import { ErrorBanner, useDialogError } from "./FrameError";
import { holdTab, tabStops } from "../lib/focus";

interface DialogProps {
  title: string;
  children?: ReactNode;
  onClose: () => void;
  wide?: boolean;
  drawer?: boolean;
}

const FIELDS = new Set(["INPUT", "SELECT", "TEXTAREA"]);

/** Where the focus goes in a box: a marked element, else the first field (a dialog that asks for
 *  input is typed into at once), else the first element Tab stops at, which is the close button. */
export function firstFocusIn(box: HTMLElement): HTMLElement | undefined {
  const marked = Array.from(box.querySelectorAll<HTMLElement>("[autofocus]")).find(
    (el) => !(el as HTMLButtonElement).disabled && !el.closest("[inert]"),
  );
  const stops = tabStops(box);
  return marked ?? stops.find((el) => FIELDS.has(el.tagName)) ?? stops[0];
}

// The boxes of the open dialogs, oldest first; the last one is on top.
const openBoxes: HTMLElement[] = [];

/** The box of the topmost open dialog, if any. */
export function topDialog(): HTMLElement | null {
  return openBoxes[openBoxes.length - 1] ?? null;
}

export function Dialog({ title, children, onClose, wide = false, drawer = false }: DialogProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const headingId = useId();
  const frameError = useDialogError();

  useEffect(() => {
    const box = boxRef.current;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (box) {
      openBoxes.push(box);
      firstFocusIn(box)?.focus();
    }

    const onKey = (event: KeyboardEvent) => {
      if (!box || topDialog() !== box) return;
      if (event.key === "Escape") {
        event.preventDefault();
        onCloseRef.current();
        return;
      }
      holdTab(box, event);
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      const index = box ? openBoxes.indexOf(box) : -1;
      if (index >= 0) openBoxes.splice(index, 1);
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
              if (boxRef.current) firstFocusIn(boxRef.current)?.focus();
            }}
          />
        )}
        {children}
      </div>
    </div>
  );
}
