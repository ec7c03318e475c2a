// The table of hits: one row per article with its status, purchase price, price and result.
// The price and the result come from the active sale when there is one, else from the plan.
// Only the rows in and near the window are in the document, so a redraw costs the same for ten
// hits as for ten thousand; empty rows above and below hold the height of the others, and the
// table tells assistive technology how many rows there are and where each drawn one stands.
// A row opened by a press on one of its cells gives its name button the focus first, so that
// closing the drawer (or the form opened from it) brings the user back to that row.

import { useCallback, useState } from "react";
import { ChevronRight } from "lucide-react";
import type { Article, Sale } from "../../types";
import { StatusPill } from "../../components/StatusPill";
import { moveFocus } from "../../lib/focus";
import { formatMoney } from "../../lib/money";
import { forecastProfit, realisedProfit } from "../../lib/profit";
import { GAP_STYLE, useWindowedRows } from "../../lib/windowedRows";
import { activeSaleOf } from "./articleList";

interface ArticleTableProps {
  hits: readonly Article[];
  sales: readonly Sale[];
  onSelect: (article: Article) => void;
}

/** The height of a row before it is measured: name and category line with the cell padding. */
export const ROW_ESTIMATE = 56;
const COLUMNS = 7;
const idOf = (article: Article) => article.id;

export function ArticleTable({ hits, sales, onSelect }: ArticleTableProps) {
  // The row last opened stays drawn: the focus comes back to it when its layers close, even
  // after a save has moved it far down or up the list.
  const [openedId, setOpenedId] = useState<string | null>(null);
  const { listRef, slots, measure, noteFocus, onBlur } = useWindowedRows<Article, HTMLTableSectionElement>({
    items: hits,
    keyOf: idOf,
    keep: [openedId],
    estimate: ROW_ESTIMATE,
  });
  const open = useCallback(
    (article: Article) => {
      setOpenedId(article.id);
      onSelect(article);
    },
    [onSelect],
  );

  const rows = slots.map((slot) => {
    if (slot.kind === "gap") return <Gap key={slot.key} height={slot.height} />;
    const article = hits[slot.index];
    return (
      <ArticleRow
        key={slot.key}
        index={slot.index}
        measure={measure}
        article={article}
        sale={activeSaleOf(article.id, sales)}
        onSelect={open}
        onFocus={noteFocus}
      />
    );
  });

  return (
    <div className="table-scroll">
      <table className="article-table" aria-rowcount={hits.length + 1}>
        <thead>
          <tr aria-rowindex={1}>
            <th scope="col">Artikel</th>
            <th scope="col">Status</th>
            <th scope="col">Plattform</th>
            <th scope="col">Einkauf</th>
            <th scope="col">Preis</th>
            <th scope="col">Ergebnis</th>
            <th scope="col">
              <span className="sr-only">Öffnen</span>
            </th>
          </tr>
        </thead>
        <tbody ref={listRef} onBlur={onBlur}>
          {rows}
        </tbody>
      </table>
    </div>
  );
}

/** The height of rows that are not drawn; hidden from assistive technology and the pointer. */
function Gap({ height }: { height: number }) {
  return (
    <tr aria-hidden="true" style={GAP_STYLE}>
      <td colSpan={COLUMNS} style={{ height, padding: 0, border: 0 }} />
    </tr>
  );
}

interface ArticleRowProps {
  index: number;
  measure: (row: HTMLTableRowElement | null) => void;
  article: Article;
  sale?: Sale;
  onSelect: (a: Article) => void;
  onFocus: (id: string) => void;
}

function ArticleRow({ index, measure, article, sale, onSelect, onFocus }: ArticleRowProps) {
  const price = sale ? sale.salePriceCents : article.askingPriceCents;
  const profit = (sale ? realisedProfit(article, sale) : forecastProfit(article)).profitCents;
  const resultClass = profit < 0 ? "money-result mono loss" : "money-result mono";
  return (
    <tr
      ref={measure}
      data-index={index}
      aria-rowindex={index + 2}
      onClick={(event) => {
        moveFocus(event.currentTarget.querySelector<HTMLElement>(".table-link"));
        onSelect(article);
      }}
      onFocus={() => onFocus(article.id)}
    >
      <td>
        <button
          type="button"
          className="table-link"
          data-focus-key={`article-${article.id}`}
          onClick={(event) => {
            // The row would open the drawer a second time.
            event.stopPropagation();
            onSelect(article);
          }}
        >
          <strong>{article.name}</strong>
          <small>
            {article.category || "Ohne Kategorie"}
            {article.sku !== "" && ` · ${article.sku}`}
          </small>
        </button>
      </td>
      <td>
        <StatusPill status={article.status} />
      </td>
      <td>{article.platform || "—"}</td>
      <td className="mono">{formatMoney(article.purchasePriceCents)}</td>
      <td className="mono">{formatMoney(price)}</td>
      <td>
        <span className={resultClass}>{formatMoney(profit)}</span>
        <span className="value-kind">{sale ? "realisiert" : "Prognose"}</span>
      </td>
      <td className="row-open">
        <ChevronRight size={16} aria-hidden="true" />
      </td>
    </tr>
  );
}
