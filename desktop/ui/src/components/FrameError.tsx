// The frame's error text where the user looks. A dialog or the drawer covers the content and its
// error banner, so while one is open the banner is shown inside the topmost open one instead:
// the message stays in sight and its alert role has it read out. The frame keeps the list of
// open dialogs; each dialog enters it while it is shown.

import { createContext, useCallback, useContext, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import { X } from "lucide-react";
import { holdBelow } from "../lib/sight";

export function ErrorBanner({ message, onClose, className = "error-banner", holdsPage = false }: {
  message: string;
  onClose: () => void;
  className?: string;
  /** The frame's banner above the page's content: the content stays where it lies when it goes. */
  holdsPage?: boolean;
}) {
  const boxRef = useRef<HTMLDivElement>(null);
  // A layout effect: its end runs while the banner is still in the page; the content is put back
  // once the whole change is done, before it is drawn.
  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!holdsPage || !box) return;
    return () => queueMicrotask(holdBelow(box));
  }, [holdsPage]);
  return (
    <div ref={boxRef} className={className} role="alert">
      <span>{message}</span>
      <button type="button" className="icon-button" aria-label="Fehler schließen" onClick={onClose}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}

interface FrameErrorHold {
  error: string;
  clear: () => void;
  /** The dialog opened last among those still open, or null. */
  topDialog: string | null;
  /** Enters a dialog into the list of open ones; the answer takes it out again. */
  enter: (id: string) => () => void;
}

const FrameErrorContext = createContext<FrameErrorHold | null>(null);
export const FrameErrorProvider = FrameErrorContext.Provider;

const noop = () => undefined;

/** For the frame: the hold it provides for its error text, and whether a dialog is open. */
export function useFrameErrorHold(error: string, clear: () => void) {
  const [open, setOpen] = useState<readonly string[]>([]);
  const enter = useCallback((id: string) => {
    setOpen((list) => [...list, id]);
    return () => setOpen((list) => list.filter((entry) => entry !== id));
  }, []);
  const hold = useMemo<FrameErrorHold>(
    () => ({ error, clear, topDialog: open[open.length - 1] ?? null, enter }),
    [error, clear, open, enter],
  );
  return { hold, dialogOpen: open.length > 0 };
}

/** For a dialog: the frame's error text while this dialog is the topmost open one, else "". */
export function useDialogError(): { error: string; clear: () => void } {
  const hold = useContext(FrameErrorContext);
  const id = useId();
  const enter = hold?.enter;
  useLayoutEffect(() => enter?.(id), [enter, id]);
  return hold && hold.topDialog === id ? { error: hold.error, clear: hold.clear } : { error: "", clear: noop };
}

/** Clears the frame's error text; for a step that settles the cause of the last failure. */
export function useClearFrameError(): () => void {
  return useContext(FrameErrorContext)?.clear ?? noop;
}
