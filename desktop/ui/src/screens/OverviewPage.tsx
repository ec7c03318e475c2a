// The start page: this month's figures, tied-up capital, the last six months, next steps and the
// latest changes. Read-only; the figures are worked out once per data answer and month.

import { useMemo } from "react";
import { ArrowRight, ChevronRight, ClipboardList, Inbox, Package, PackageOpen, TrendingUp, Truck } from "lucide-react";
import type { ReactNode } from "react";
import type { Article, LoadDataResult } from "../types";
import { PageHeading } from "../components/PageHeading";
import { LedgerStrip } from "../components/LedgerStrip";
import { EmptyState } from "../components/EmptyState";
import { formatMoney } from "../lib/money";
import { formatTimestamp, monthKey, monthLabel } from "../lib/dates";
import { useToday } from "../app/today";
import { shortMonthName } from "./figures/months";
import {
  barHeights,
  hasRecordedResults,
  investedCapital,
  monthResult,
  type MonthValue,
  nextSteps,
  recentChanges,
  sixMonthSeries,
  statusCounts,
} from "./figures/overviewFigures";
import "../styles/overview.css";

export interface OverviewPageProps {
  data: LoadDataResult;
  openArticles: () => void;
  openTasks: () => void;
  selectArticle: (article: Article) => void;
}

export function OverviewPage({ data, openArticles, openTasks, selectArticle }: OverviewPageProps) {
  // The local month of the frame's day: at midnight into a new month the label and figures follow.
  const currentKey = monthKey(useToday());
  const modules = data.settings.dashboardModules;
  const figures = useMemo(
    () => ({
      result: monthResult(data, currentKey),
      capital: investedCapital(data.articles),
      counts: statusCounts(data.articles),
      steps: nextSteps(data),
      recorded: hasRecordedResults(data),
      series: sixMonthSeries(data, currentKey),
      recent: recentChanges(data),
    }),
    [data, currentKey],
  );
  const { counts, steps } = figures;

  return (
    <section className="page overview-page">
      <PageHeading
        eyebrow="DEIN ARBEITSPLATZ"
        title="Übersicht"
        subtitle="Was aus deinen Artikeln geworden ist – und was als Nächstes ansteht."
      >
        <span className="period-label">{monthLabel(currentKey)}</span>
      </PageHeading>

      <LedgerStrip />

      <div className="metric-grid">
        {modules.includes("Gewinn") && (
          <div className="metric metric-primary">
            <span className="metric-label">Ergebnis diesen Monat</span>
            <strong className="metric-value mono">{formatMoney(figures.result)}</strong>
            <small>Verkäufe minus erfasste Kosten</small>
            <TrendingUp className="metric-mark" size={22} aria-hidden="true" />
          </div>
        )}
        {modules.includes("Bestand") && (
          <div className="metric">
            <span className="metric-label">Investiertes Kapital</span>
            <strong className="metric-value mono">{formatMoney(figures.capital)}</strong>
            <small>In offenen Artikeln gebunden</small>
          </div>
        )}
        {modules.includes("Monatsansicht") && (
          <div className="metric">
            <span className="metric-label">Artikelstatus</span>
            <strong className="metric-value mono">
              {counts.online} <span className="metric-divider">/</span> {counts.stock}{" "}
              <span className="metric-divider">/</span> {counts.sold}
            </strong>
            <small>Online / Bestand / verkauft</small>
          </div>
        )}
      </div>

      <div className="overview-grid">
        <div className="panel">
          <div className="panel-heading">
            <div>
              <h2>Ergebnisverlauf</h2>
              <p className="panel-subtitle">Die letzten sechs Monate</p>
            </div>
            <span className="chart-note">erfasst</span>
          </div>
          {figures.recorded ? (
            <ResultChart series={figures.series} />
          ) : (
            <EmptyState
              title="Noch keine Einträge"
              body="Erfasse Verkäufe oder Betriebsausgaben, um deinen Ergebnisverlauf zu sehen."
            />
          )}
        </div>

        <div className="panel steps-panel">
          <div className="panel-heading">
            <div>
              <h2>Nächste Schritte</h2>
              <p className="panel-subtitle">Wichtige offene Aufgaben</p>
            </div>
          </div>
          <StepRow
            tone="blue"
            icon={<Package size={18} aria-hidden="true" />}
            title={`${steps.waiting} Artikel warten auf ein Inserat`}
            detail="Im Bestand und noch nicht online"
            onClick={openArticles}
          />
          <StepRow
            tone="amber"
            icon={<Truck size={18} aria-hidden="true" />}
            title={`${steps.paid} Artikel bezahlt, noch nicht versendet`}
            detail="Bereit für den nächsten Schritt"
            onClick={openArticles}
          />
          <StepRow
            tone="green"
            icon={<ClipboardList size={18} aria-hidden="true" />}
            title={`${steps.openTasks} eigene Aufgaben offen`}
            detail="Termine, Versand und Nachbereitung"
            onClick={openTasks}
          />
          {steps.drafts > 0 && (
            <StepRow
              tone="green"
              icon={<Inbox size={18} aria-hidden="true" />}
              title={`${steps.drafts} ${steps.drafts === 1 ? "Entwurf" : "Entwürfe"} prüfen`}
              detail="Aus der manuellen Chrome-Erweiterung"
            />
          )}
        </div>
      </div>

      <div className="panel recent-panel">
        <div className="panel-heading">
          <div>
            <h2>Letzte Änderungen</h2>
            <p className="panel-subtitle">Dein Artikelverlauf auf einen Blick</p>
          </div>
          <button type="button" className="text-button" onClick={openArticles}>
            Alle Artikel <ArrowRight size={14} aria-hidden="true" />
          </button>
        </div>
        {data.history.length > 0 ? (
          <div className="recent-list">
            {figures.recent.map(({ event, article, name }) => (
              <button
                key={event.id}
                type="button"
                className="recent-row"
                onClick={() => {
                  if (article) selectArticle(article);
                }}
              >
                <span className="history-dot" aria-hidden="true" />
                <span className="recent-text">
                  <strong>{name}</strong>
                  <small>
                    {event.kind}: {event.detail}
                  </small>
                </span>
                <span className="recent-time">{formatTimestamp(event.occurredAt)}</span>
              </button>
            ))}
          </div>
        ) : (
          <EmptyState
            title="Noch keine Änderungen"
            body="Dein erster Artikel erscheint hier im Verlauf."
            action={
              <button type="button" className="button button-secondary" onClick={openArticles}>
                <PackageOpen size={16} aria-hidden="true" />
                Artikel öffnen
              </button>
            }
          />
        )}
      </div>
    </section>
  );
}

function ResultChart({ series }: { series: readonly MonthValue[] }) {
  const heights = barHeights(series.map((month) => month.cents));
  return (
    <>
      <div className="bar-chart" role="img" aria-label="Ergebnisverlauf der letzten sechs Monate">
        {series.map((month, index) => {
          const label = shortMonthName(month.key);
          return (
            <div key={month.key} className="bar-column">
              <div className="bar-track">
                <div
                  className={month.cents < 0 ? "bar negative" : "bar"}
                  style={{ height: `${heights[index]}%` }}
                  title={`${label}: ${formatMoney(month.cents)}`}
                />
              </div>
              <span className="bar-label">{label}</span>
            </div>
          );
        })}
      </div>
      <table className="sr-only">
        <caption>Monatsergebnisse</caption>
        <tbody>
          {series.map((month) => (
            <tr key={month.key}>
              <th scope="row">{shortMonthName(month.key)}</th>
              <td>{formatMoney(month.cents)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </>
  );
}

interface StepRowProps {
  tone: "blue" | "amber" | "green";
  icon: ReactNode;
  title: string;
  detail: string;
  onClick?: () => void;
}

// A clickable row leads to another page; a row without a target is only shown.
function StepRow({ tone, icon, title, detail, onClick }: StepRowProps) {
  const content = (
    <>
      <span className={`step-icon step-${tone}`}>{icon}</span>
      <span className="step-text">
        <strong>{title}</strong>
        <small>{detail}</small>
      </span>
    </>
  );
  if (!onClick) return <div className="step-row passive">{content}</div>;
  return (
    <button type="button" className="step-row" onClick={onClick}>
      {content}
      <ChevronRight className="step-chevron" size={17} aria-hidden="true" />
    </button>
  );
}
