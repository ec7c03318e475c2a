// Modal dialog and drawer: keeps the keyboard inside its box (every element Tab can reach, links
// among them), closes on Escape and on a press on the backdrop, and hands the focus back to where
// it came from, or near there when that control is gone. Only the topmost open dialog answers the
// keyboard, so Escape in a dialog above the drawer leaves the drawer open; a question open inside
// the box answers Escape before it. The topmost open dialog shows the frame's error text, which
// the overlay would otherwise hide.

import { useId, useLayoutEffect, useRef, type ReactNode } from "react";
import { X } from "lucide-react";
import { ErrorBanner, useDialogError } from "./FrameError";
import { enterLayer, firstFocusIn, focusLostOrIn, focusNear, holdTab, moveFocus, placeOf, topDialog } from "../lib/focus";

interface DialogProps {
  title: string;
  children?: ReactNode;
  onClose: () => void;
  wide?: boolean;
  drawer?: boolean;
}

export function Dialog({ title, children, onClose, wide = false, drawer = false }: DialogProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const headingId = useId();
  const frameError = useDialogError();

  // A layout effect: its end runs before the box leaves the document, so the focus is handed back
  // while it is still inside; removed with the box it would fall to the body, of which one engine
  // tells nothing.
  useLayoutEffect(() => {
    const box = boxRef.current;
    const from = placeOf(document.activeElement);
    const leave = box ? enterLayer(box, from) : () => undefined;
    if (box) moveFocus(firstFocusIn(box));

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
      leave();
      if (focusLostOrIn(box)) focusNear(from, box?.parentElement ?? null);
    };
  }, []);

  const overlayClass = drawer ? "overlay drawer-overlay" : "overlay";
  const boxClass = ["dialog", wide && "dialog-wide", drawer && "drawer"].filter(Boolean).join(" ");
  return (
    <div
      className={overlayClass}
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        // The press must not take the focus to the body after the close has handed it back.
        event.preventDefault();
        onClose();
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
            onClose={frameError.clear}
          />
        )}
        {children}
      </div>
    </div>
  );
}
