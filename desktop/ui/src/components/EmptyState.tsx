// The block a list shows when it has nothing to list.

import type { ReactNode } from "react";
import { Package } from "lucide-react";

interface EmptyStateProps {
  title: string;
  body: string;
  action?: ReactNode;
  /** The title's heading level: one below the heading the block sits under, so no level is skipped. */
  level?: 2 | 3;
}

export function EmptyState({ title, body, action, level = 3 }: EmptyStateProps) {
  const Heading = level === 2 ? "h2" : "h3";
  return (
    <div className="empty-state">
      <div className="empty-symbol">
        <Package size={24} aria-hidden="true" />
      </div>
      <Heading>{title}</Heading>
      <p>{body}</p>
      {action}
    </div>
  );
}
