// The bar above the page: menu button for narrow windows, breadcrumb, waiting drafts and the
// button that records a new article.

import type { RefObject } from "react";
import { ChevronRight, Menu, Plus } from "lucide-react";
import type { PageKey } from "./pages";

interface TopBarProps {
  page: PageKey;
  draftCount: number;
  sidebarOpen: boolean;
  menuButton: RefObject<HTMLButtonElement | null>;
  onToggleSidebar: () => void;
  onReviewDraft: () => void;
  onNewArticle: () => void;
}

export function TopBar(props: TopBarProps) {
  const { page, draftCount, sidebarOpen, menuButton, onToggleSidebar, onReviewDraft, onNewArticle } = props;
  return (
    <header className="topbar">
      <button
        ref={menuButton}
        type="button"
        className="icon-button mobile-menu"
        aria-label="Navigation öffnen"
        aria-expanded={sidebarOpen}
        onClick={onToggleSidebar}
      >
        <Menu size={20} aria-hidden="true" />
      </button>
      <div className="breadcrumb">
        Arbeitsbereich <ChevronRight size={14} aria-hidden="true" />
        <strong>{page}</strong>
      </div>
      <div className="top-actions">
        {draftCount > 0 && (
          <button type="button" className="draft-button" onClick={onReviewDraft}>
            <span className="pulse-dot" aria-hidden="true" />
            <span className="button-label">
              {" "}
              {draftCount} {draftCount === 1 ? "Entwurf" : "Entwürfe"} prüfen
            </span>
          </button>
        )}
        <button type="button" className="button button-primary" onClick={onNewArticle}>
          <Plus size={16} aria-hidden="true" />
          <span className="button-label"> Artikel erfassen</span>
        </button>
      </div>
    </header>
  );
}
