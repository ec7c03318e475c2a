// The navigation column: brand, the seven pages and the privacy line. Below 850 pixels it slides
// in over the page from the menu button: while it is closed there it is inert, out of sight and
// out of the Tab order; opening it puts the focus on the current page's button, Tab then goes
// round its entries (it covers the page and its own menu button), and closing it (a page chosen,
// Escape) gives the focus back to the menu button. The focus taken elsewhere by a press closes it too.

import { useEffect, useRef, useSyncExternalStore, type RefObject } from "react";
import { Shield } from "lucide-react";
import { focusLostOrIn, holdTab, moveFocus, topDialog } from "../lib/focus";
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
      moveFocus(aside?.querySelector<HTMLElement>('[aria-current="page"]'));
    } else if (wasOpen.current) {
      if (focusLostOrIn(aside)) moveFocus(menuButton.current);
    }
    wasOpen.current = open;
  }, [open, menuButton]);

  useEffect(() => {
    const aside = asideRef.current;
    if (!open || !aside) return;
    const onKey = (event: KeyboardEvent) => {
      // A dialog opened above the page answers the keyboard itself.
      if (topDialog()) return;
      if (event.key === "Escape") {
        event.preventDefault();
        onClose();
        return;
      }
      // The open menu lies over the page and its own button: Tab goes round its entries.
      if (narrow) holdTab(aside, event);
    };
    // The focus taken elsewhere (a press on the page) closes the menu, so nothing focused lies under it.
    const onFocusOut = (event: FocusEvent) => {
      const next = event.relatedTarget;
      if (narrow && next instanceof Node && !aside.contains(next)) onClose();
    };
    document.addEventListener("keydown", onKey);
    aside.addEventListener("focusout", onFocusOut);
    return () => {
      document.removeEventListener("keydown", onKey);
      aside.removeEventListener("focusout", onFocusOut);
    };
  }, [open, onClose, narrow]);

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
