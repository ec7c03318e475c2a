// One article with its result, data, sales and history, and the next steps of its way: edit,
// sell, ship, the next status, return or cancel a sale, archive. The sale dialogs belong to the
// frame; the drawer only hands it the sale to open them for.

import { useEffect, useRef, useState, type ReactNode } from "react";
import { Archive, Undo2 } from "lucide-react";
import type { Article, HistoryEvent, Sale } from "../types";
import type { RunAction } from "../app/useFrameData";
import { backend } from "../backend";
import { Confirmation } from "../components/Confirmation";
import { Dialog } from "../components/Dialog";
import { LedgerStrip } from "../components/LedgerStrip";
import { StatusPill } from "../components/StatusPill";
import { formatMoney } from "../lib/money";
import { formatTimestamp } from "../lib/dates";
import { focusLostOrIn, moveFocus } from "../lib/focus";
import { activeSaleOf, articleKey, drawerActions, drawerResult } from "./articleDrawerRules";
import "../styles/article-overlays.css";

export interface ArticleDrawerProps {
  article: Article;
  sales: Sale[];
  history: HistoryEvent[];
  onClose: () => void;
  onEdit: () => void;
  onSale: () => void;
  onShipment: (sale: Sale) => void;
  onReturn: (sale: Sale) => void;
  onCancelSale: (sale: Sale) => void;
  action: RunAction;
  busy: boolean;
}

export function ArticleDrawer(props: ArticleDrawerProps) {
  const { article, sales, history, onClose, onEdit, onSale, onShipment, action, busy } = props;
  const [confirmingArchive, setConfirmingArchive] = useState(false);
  const activeSale = activeSaleOf(sales);
  const result = drawerResult(article, activeSale);
  const actions = drawerActions(article, activeSale);

  // After a status change the button pressed may be gone ("Weiter zu Bezahlt" leaves a paid
  // article with "Versand erfassen"): the focus goes to the last button of the row, the next step.
  const actionsRef = useRef<HTMLDivElement>(null);
  const [moved, setMoved] = useState(false);
  useEffect(() => {
    if (!moved) return;
    setMoved(false);
    if (focusLostOrIn()) {
      const buttons = actionsRef.current?.querySelectorAll<HTMLElement>("button:not(:disabled)");
      moveFocus(buttons?.[buttons.length - 1]);
    }
  }, [moved]);

  const moveOn = async () => {
    if (!actions.next) return;
    const next = actions.next;
    if (await action(() => backend.changeStatus(article.id, next), `Status: ${next}`)) setMoved(true);
  };
  const archive = async () => {
    if (await action(() => backend.changeStatus(article.id, "Archiviert"), "Artikel archiviert.")) onClose();
  };

  return (
    <Dialog title="Artikeldetails" onClose={onClose} drawer>
      <div className="drawer-scroll">
        <div className="detail-heading">
          <div>
            <p className="eyebrow">ARTIKEL · {articleKey(article)}</p>
            <h3>{article.name}</h3>
          </div>
          <StatusPill status={article.status} />
        </div>

        <LedgerStrip status={article.status} />

        <div className="detail-result">
          <span>{result.realised ? "Realisierter Gewinn" : "Prognostizierter Gewinn"}</span>
          <strong className={result.profitCents < 0 ? "mono loss" : "mono"}>{formatMoney(result.profitCents)}</strong>
          <small>
            Einnahmen {formatMoney(result.incomeCents)} · Ausgaben {formatMoney(result.expensesCents)}
          </small>
        </div>

        <div ref={actionsRef} className="detail-actions">
          <button type="button" className="button button-secondary" onClick={onEdit}>
            Bearbeiten
          </button>
          {actions.sale && (
            <button type="button" className="button button-primary" onClick={onSale}>
              Verkauf erfassen
            </button>
          )}
          {actions.shipment && activeSale && (
            <button type="button" className="button button-primary" onClick={() => onShipment(activeSale)}>
              {actions.shipment}
            </button>
          )}
          {actions.next && (
            <button type="button" className="button button-secondary" disabled={busy} onClick={() => void moveOn()}>
              Weiter zu {actions.next}
            </button>
          )}
        </div>

        <section className="detail-section">
          <h3>Artikeldaten</h3>
          <ArticleData article={article} />
        </section>

        <section className="detail-section">
          <h3>Verkaufsvorgänge</h3>
          {sales.length === 0 ? (
            <p className="muted">Noch kein Verkauf erfasst.</p>
          ) : (
            <div className="sale-list">
              {sales.map((sale) => (
                <SaleCard key={sale.id} sale={sale} onReturn={props.onReturn} onCancelSale={props.onCancelSale} />
              ))}
            </div>
          )}
        </section>

        <section className="detail-section">
          <h3>Verlauf</h3>
          {history.length === 0 ? (
            <p className="muted">Noch kein Verlauf.</p>
          ) : (
            <ol className="timeline">
              {history.map((entry) => (
                <li key={entry.id}>
                  <span className="history-dot" aria-hidden="true" />
                  <div>
                    <strong>{entry.kind}</strong> <span>{entry.detail}</span>
                    <small className="timeline-time">{formatTimestamp(entry.occurredAt)}</small>
                  </div>
                </li>
              ))}
            </ol>
          )}
        </section>

        {actions.archive && (
          <div className="detail-danger">
            <button type="button" className="text-button danger-text" onClick={() => setConfirmingArchive(true)}>
              <Archive size={14} aria-hidden="true" /> Artikel archivieren
            </button>
          </div>
        )}
      </div>

      {confirmingArchive && actions.archive && (
        <Confirmation
          className="inline-confirm"
          label="Archivierung bestätigen"
          onCancel={() => setConfirmingArchive(false)}
        >
          <strong>Artikel archivieren?</strong>
          <p>Der Artikel bleibt im Verlauf und in Exporten erhalten.</p>
          <div className="form-footer-buttons">
            <button type="button" className="button button-secondary" onClick={() => setConfirmingArchive(false)}>
              Abbrechen
            </button>
            <button type="button" className="button button-danger" disabled={busy} onClick={() => void archive()}>
              Archivieren
            </button>
          </div>
        </Confirmation>
      )}
    </Dialog>
  );
}

function ArticleData({ article }: { article: Article }) {
  const row = (term: string, value: ReactNode, className?: string) => (
    <div>
      <dt>{term}</dt>
      <dd className={className}>{value}</dd>
    </div>
  );
  return (
    <dl className="data-list">
      {row("Kategorie", article.category || "—")}
      {row("Plattform", article.platform || "—")}
      {row("SKU", article.sku || "—")}
      {row("Einkauf", formatMoney(article.purchasePriceCents), "mono")}
      {row("Geplanter Preis", formatMoney(article.askingPriceCents), "mono")}
      {row("Erfasst", formatTimestamp(article.createdAt))}
      {article.sourceUrl !== "" &&
        row(
          "Link",
          <a href={article.sourceUrl} target="_blank" rel="noopener noreferrer">
            Angebot öffnen
          </a>,
        )}
      {article.notes !== "" && row("Notizen", article.notes, "data-note")}
    </dl>
  );
}

interface SaleCardProps {
  sale: Sale;
  onReturn: (sale: Sale) => void;
  onCancelSale: (sale: Sale) => void;
}

function SaleCard({ sale, onReturn, onCancelSale }: SaleCardProps) {
  const state =
    sale.status === "returned" ? (
      <span className="sale-state returned">Retourniert</span>
    ) : sale.status === "cancelled" ? (
      <span className="sale-state">Storniert</span>
    ) : (
      <span className="sale-state">Aktiv</span>
    );
  return (
    <div className="sale-card">
      <div className="sale-card-head">
        <strong className="mono">{formatMoney(sale.salePriceCents)}</strong>
        {state}
      </div>
      <small>
        {formatTimestamp(sale.soldAt)} · Käufer-Versand {formatMoney(sale.buyerShippingCents)} · Gebühren{" "}
        {formatMoney(sale.platformFeesCents)}
      </small>
      {sale.shippedAt !== "" && (
        <small>
          Versendet {formatTimestamp(sale.shippedAt)}
          {sale.shippingCarrier !== "" && ` · ${sale.shippingCarrier}`}
          {sale.trackingNumber !== "" && ` · ${sale.trackingNumber}`}
        </small>
      )}
      {sale.note !== "" && <p className="sale-note">{sale.note}</p>}
      {sale.status === "active" && (
        <div className="sale-actions">
          <button type="button" className="text-button danger-text" onClick={() => onReturn(sale)}>
            <Undo2 size={14} aria-hidden="true" />
            Rückgabe erfassen
          </button>
          <button type="button" className="text-button danger-text" onClick={() => onCancelSale(sale)}>
            Verkauf stornieren
          </button>
        </div>
      )}
    </div>
  );
}
