// The block a list shows when it has nothing to list.

import type { ReactNode } from "react";
import { Package } from "lucide-react";

export function EmptyState({ title, body, action }: { title: string; body: string; action?: ReactNode }) {
  return (
    <div className="empty-state">
      <div className="empty-symbol">
        <Package size={24} aria-hidden="true" />
      </div>
      <h3>{title}</h3>
      <p>{body}</p>
      {action}
    </div>
  );
}
