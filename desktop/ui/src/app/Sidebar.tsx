// The navigation column: brand, the seven pages and the privacy line. Below 850 pixels it slides
// in over the page from the menu button: while it is closed there it is inert, out of sight and
// out of the Tab order; opening it puts the focus on the current page's button, and closing it
// (a page chosen, Escape, the menu button) gives the focus back to the menu button.

import { useEffect, useRef, useSyncExternalStore, type RefObject } from "react";
import { Shield } from "lucide-react";
import { topDialog } from "../components/Dialog";
import { focusLostOrIn } from "../lib/focus";
import { productIcon } from "./LoadingView";
import { pages, type PageKey } from "./pages";

// The width at which the stylesheet moves the sidebar out of the flow.
const NARROW = "(max-width: 850px)";
const narrowQuery = () => (typeof window.matchMedia === "function" ? window.matchMedia(NARROW) : null);
function subscribeNarrow(onChange: () => void) {
  const query = narrowQuery();
  query?.addEventListener("change", onChange);
  return () => query?.removeEventListener("change", onChange);
}
const isNarrow = () => narrowQuery()?.matches ?? false;

interface SidebarProps {
  page: PageKey;
  open: boolean;
  onNavigate: (page: PageKey) => void;
  onClose: () => void;
  menuButton: RefObject<HTMLButtonElement | null>;
}

export function Sidebar({ page, open, onNavigate, onClose, menuButton }: SidebarProps) {
  const asideRef = useRef<HTMLElement>(null);
  const wasOpen = useRef(false);
  const narrow = useSyncExternalStore(subscribeNarrow, isNarrow, () => false);

  useEffect(() => {
    const aside = asideRef.current;
    if (open) {
      aside?.querySelector<HTMLElement>('[aria-current="page"]')?.focus();
    } else if (wasOpen.current) {
      if (focusLostOrIn(aside)) menuButton.current?.focus();
    }
    wasOpen.current = open;
  }, [open, menuButton]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      // A dialog opened above the page answers Escape itself.
      if (event.key !== "Escape" || topDialog()) return;
      event.preventDefault();
      onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open, onClose]);

  return (
    <aside ref={asideRef} className={open ? "sidebar sidebar-open" : "sidebar"} inert={narrow && !open}>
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
