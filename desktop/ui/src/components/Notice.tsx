// The confirmation bar of a completed action; it stays until closed or replaced.

import { X } from "lucide-react";

export function Notice({ message, onClose }: { message: string; onClose: () => void }) {
  return (
    <div className="notice" role="status">
      <span>{message}</span>
      <button type="button" className="icon-button" aria-label="Hinweis schließen" onClick={onClose}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
