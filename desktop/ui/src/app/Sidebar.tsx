// The navigation column: brand, the seven pages and the privacy line.

import { Shield } from "lucide-react";
import { productIcon } from "./LoadingView";
import { pages, type PageKey } from "./pages";

interface SidebarProps {
  page: PageKey;
  open: boolean;
  onNavigate: (page: PageKey) => void;
}

export function Sidebar({ page, open, onNavigate }: SidebarProps) {
  return (
    <aside className={open ? "sidebar sidebar-open" : "sidebar"}>
      <div className="brand">
        <img className="brand-logo" src={productIcon} alt="" aria-hidden="true" />
        <div className="brand-text">
          <strong>Quorvel</strong>
          <span>Dein lokales Verkaufsbuch</span>
        </div>
      </div>
      <nav aria-label="Hauptnavigation">
        {pages.map(({ key, icon: Icon }) => {
          const current = key === page;
          return (
            <button
              key={key}
              type="button"
              className={current ? "nav-item nav-active" : "nav-item"}
              aria-current={current ? "page" : undefined}
              onClick={() => onNavigate(key)}
            >
              <Icon size={19} strokeWidth={1.8} aria-hidden="true" />
              {key}
            </button>
          );
        })}
      </nav>
      <div className="sidebar-bottom">
        <p className="privacy-note">
          <Shield size={15} aria-hidden="true" />
          Deine Daten bleiben auf diesem Gerät.
        </p>
      </div>
    </aside>
  );
}
