// The path of an article through stock, listing, sale, shipment and completion. Statuses off
// that path (paused, cancelled, returned, archived) reach no step.

import { useLayoutEffect, useRef, useState, type RefObject } from "react";

const STEPS = [
  { status: "Im Bestand", label: "Bestand" },
  { status: "Online", label: "Online" },
  { status: "Verkauft", label: "Verkauf" },
  { status: "Versendet", label: "Versand" },
  { status: "Abgeschlossen", label: "Abschluss" },
];

/** The step index of a status, or -1 when it is not on the path. */
export function ledgerPosition(status?: string): number {
  const effective = status === undefined ? "Im Bestand" : status === "Bezahlt" ? "Verkauft" : status;
  return STEPS.findIndex((step) => step.status === effective);
}

/** Whether the element is narrower than its content and so scrolls sideways; follows its size. */
function useScrollsSideways(ref: RefObject<HTMLElement | null>): boolean {
  const [scrolls, setScrolls] = useState(false);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setScrolls(el.scrollWidth > el.clientWidth);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return scrolls;
}

export function LedgerStrip({ status }: { status?: string }) {
  const position = ledgerPosition(status);
  const ref = useRef<HTMLDivElement>(null);
  // On a narrow window the strip scrolls sideways; then it takes the focus, so that the arrow
  // keys can scroll it. Where it fits it is no stop on the way through the page.
  const scrolls = useScrollsSideways(ref);
  return (
    <div
      ref={ref}
      className="ledger-strip"
      role="group"
      aria-label={`Artikelweg: ${status ?? "Im Bestand"}`}
      tabIndex={scrolls ? 0 : undefined}
    >
      {STEPS.map((step, index) => {
        const classes = ["ledger-step"];
        if (position >= 0 && index <= position) classes.push("is-reached");
        if (index === position) classes.push("is-current");
        return (
          <div key={step.status} className={classes.join(" ")}>
            <span className="ledger-dot" aria-hidden="true" />
            <span className="ledger-label">{step.label}</span>
          </div>
        );
      })}
    </div>
  );
}
