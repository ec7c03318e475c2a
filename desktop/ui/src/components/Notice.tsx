// The confirmation bar of a completed action; it stays until closed or replaced. While it is
// shown it publishes the height it takes from the window's bottom edge (with a small gap) as the
// property --notice-clearance, which open overlays and the page leave free, so the notice never
// lies over a dialog's, form's or drawer's controls.

import { useLayoutEffect, useRef } from "react";
import { X } from "lucide-react";

const CLEARANCE = "--notice-clearance";
const GAP_PX = 10;

export function Notice({ message, onClose }: { message: string; onClose: () => void }) {
  const barRef = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const bar = barRef.current;
    if (!bar) return;
    const root = document.documentElement;
    const publish = () => {
      const clearance = Math.max(0, Math.ceil(window.innerHeight - bar.getBoundingClientRect().top) + GAP_PX);
      root.style.setProperty(CLEARANCE, `${clearance}px`);
    };
    publish();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(publish) : null;
    observer?.observe(bar);
    window.addEventListener("resize", publish);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", publish);
      root.style.removeProperty(CLEARANCE);
    };
  }, []);

  return (
    <div ref={barRef} className="notice" role="status">
      <span>{message}</span>
      <button type="button" className="icon-button" aria-label="Hinweis schließen" onClick={onClose}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
