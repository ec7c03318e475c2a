// Revenue, costs and profit of one month, its sales by platform and category, and the age of
// the stock. Read-only apart from the month selection, which lives only while the page is shown.
// The figures are worked out once per data answer and chosen month, not at every redraw.

import { useMemo, useState } from "react";
import type { Article, LoadDataResult, Sale } from "../types";
import { PageHeading } from "../components/PageHeading";
import { EmptyState } from "../components/EmptyState";
import { formatMoney } from "../lib/money";
import { monthKey, monthLabel } from "../lib/dates";
import { useToday } from "../app/today";
import { breakdown, monthFigures, monthOptions, salesWord, stockAge } from "./figures/analysisFigures";
import "../styles/overview.css";

export interface AnalysisPageProps {
  data: LoadDataResult;
}

export function AnalysisPage({ data }: AnalysisPageProps) {
  const today = useToday();
  const currentKey = monthKey(today);
  const [selected, setSelected] = useState(currentKey);
  // When the month turns while the page is shown, a selection still on the month that was current
  // moves on with it; a month the user chose stays.
  const [currentBefore, setCurrentBefore] = useState(currentKey);
  if (currentBefore !== currentKey) {
    setCurrentBefore(currentKey);
    if (selected === currentBefore) setSelected(currentKey);
  }
  const options = useMemo(() => {
    const keys = monthOptions(data, currentKey);
    // A reload may take away the last entry of the chosen month; it stays chosen and offered.
    if (!keys.includes(selected)) {
      keys.push(selected);
      keys.sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
    }
    return keys;
  }, [data, currentKey, selected]);
  const figures = useMemo(() => monthFigures(data, selected), [data, selected]);
  // Ages count whole days, so they are worked out again when the day turns.
  const age = useMemo(() => stockAge(data.articles, new Date()), [data.articles, today]);
  const count = figures.sales.length;

  return (
    <section className="page analysis-page">
      <PageHeading
        eyebrow="DEINE ZAHLEN"
        title="Auswertung"
        subtitle="Klare Ergebnisse aus erfassten Verkäufen und zusätzlichen Betriebsausgaben. Keine Steuerberechnung."
      >
        <label className="month-picker">
          Monat{" "}
          <select value={selected} onChange={(e) => setSelected(e.target.value)}>
            {options.map((key) => (
              <option key={key} value={key}>
                {monthLabel(key)}
              </option>
            ))}
          </select>
        </label>
      </PageHeading>

      <div className="period-heading">
        <h2>{monthLabel(selected)}</h2>
        <span>
          {count} {salesWord(count)}
        </span>
      </div>

      <div className="metric-grid analytics-metrics">
        <div className="metric">
          <span className="metric-label">Umsatz</span>
          <strong className="metric-value mono">{formatMoney(figures.revenueCents)}</strong>
          <small>Verkaufspreis + Käufer-Versand</small>
        </div>
        <div className="metric">
          <span className="metric-label">Ausgaben</span>
          <strong className="metric-value mono">{formatMoney(figures.costsCents)}</strong>
          <small>
            {formatMoney(figures.saleCostsCents)} Verkaufskosten · {formatMoney(figures.operatingCostsCents)} Betrieb
          </small>
        </div>
        <div className="metric metric-primary">
          <span className="metric-label">Gewinn</span>
          <strong className="metric-value mono">{formatMoney(figures.profitCents)}</strong>
          <small>Umsatz minus Ausgaben</small>
        </div>
      </div>

      {count === 0 && figures.operatingCostsCents === 0 && (
        <EmptyState
          title="Noch keine Einträge in diesem Monat"
          body="Verkäufe und Betriebsausgaben erscheinen hier nach der Erfassung."
        />
      )}

      <div className="analytics-grid">
        <BreakdownPanel title="Nach Plattform" sales={figures.sales} articles={data.articles} field="platform" />
        <BreakdownPanel title="Nach Kategorie" sales={figures.sales} articles={data.articles} field="category" />
        <div className="panel age-panel">
          <div className="panel-heading">
            <div>
              <h2>Bestandsalter</h2>
              <p className="panel-subtitle">Aktive Artikel nach Zeit seit der Erfassung.</p>
            </div>
          </div>
          <AgeRow label="0–30 Tage" count={age.upTo30} />
          <AgeRow label="31–90 Tage" count={age.upTo90} />
          <AgeRow label="Über 90 Tage" count={age.over90} />
        </div>
      </div>
    </section>
  );
}

interface BreakdownPanelProps {
  title: string;
  sales: Sale[];
  articles: Article[];
  field: "platform" | "category";
}

function BreakdownPanel({ title, sales, articles, field }: BreakdownPanelProps) {
  const groups = useMemo(() => breakdown(sales, articles, field), [sales, articles, field]);
  return (
    <div className="panel">
      <div className="panel-heading">
        <h2>{title}</h2>
      </div>
      {groups.length === 0 ? (
        <p className="muted">Noch keine Daten für diese Auswertung.</p>
      ) : (
        groups.map((group) => (
          <div key={group.key} className="breakdown-row">
            <span className="breakdown-text">
              <strong>{group.key}</strong>
              <small>
                {group.count} {salesWord(group.count)}
              </small>
            </span>
            <span className={group.profitCents < 0 ? "mono breakdown-value loss" : "mono breakdown-value"}>
              {formatMoney(group.profitCents)}
            </span>
          </div>
        ))
      )}
    </div>
  );
}

function AgeRow({ label, count }: { label: string; count: number }) {
  return (
    <div className="breakdown-row">
      <span>{label}</span>
      <span className="mono">{count}</span>
    </div>
  );
}
