// The path of an article through stock, listing, sale, shipment and completion. Statuses off
// that path (paused, cancelled, returned, archived) reach no step.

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

export function LedgerStrip({ status }: { status?: string }) {
  const position = ledgerPosition(status);
  return (
    <div className="ledger-strip" role="group" aria-label={`Artikelweg: ${status ?? "Im Bestand"}`}>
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
