// The table of hits: one row per article with its status, purchase price, price and result.
// The price and the result come from the active sale when there is one, else from the plan.
// Only the rows in and near the window are in the document, so a redraw costs the same for ten
// hits as for ten thousand; empty rows above and below hold the height of the others, and the
// table tells assistive technology how many rows there are and where each drawn one stands.
// A row opened by a press on one of its cells gives its name button the focus first, so that
// closing the drawer (or the form opened from it) brings the user back to that row.

import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { defaultRangeExtractor, measureElement, useWindowVirtualizer, type Range } from "@tanstack/react-virtual";
import { ChevronRight } from "lucide-react";
import type { Article, Sale } from "../../types";
import { StatusPill } from "../../components/StatusPill";
import { moveFocus } from "../../lib/focus";
import { formatMoney } from "../../lib/money";
import { forecastProfit, realisedProfit } from "../../lib/profit";
import { activeSaleOf } from "./articleList";

interface ArticleTableProps {
  hits: readonly Article[];
  sales: readonly Sale[];
  onSelect: (article: Article) => void;
}

/** The height of a row before it is measured: name and category line with the cell padding. */
export const ROW_ESTIMATE = 56;
/** Rows drawn beyond each edge of the window, so scrolling and Tab find the next row ready. */
const OVERSCAN = 10;
const COLUMNS = 7;

export function ArticleTable({ hits, sales, onSelect }: ArticleTableProps) {
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  // Where the rows start in the document; the window scrolls, so this is the list's margin.
  const [bodyTop, setBodyTop] = useState(0);
  // The row holding the keyboard focus stays drawn when it scrolls out of the window, or the
  // focus would fall back to the document.
  const [focusedId, setFocusedId] = useState<string | null>(null);
  // The row last opened stays drawn too: the focus comes back to it when its layers close, even
  // after a save has moved it far down or up the list.
  const [openedId, setOpenedId] = useState<string | null>(null);
  const keptIndexes = useMemo(
    () => hits.flatMap((a, index) => (a.id === focusedId || a.id === openedId ? [index] : [])),
    [hits, focusedId, openedId],
  );
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      const missing = keptIndexes.filter((index) => !indexes.includes(index));
      return missing.length === 0 ? indexes : [...indexes, ...missing].sort((a, b) => a - b);
    },
    [keptIndexes],
  );
  const open = useCallback(
    (article: Article) => {
      setOpenedId(article.id);
      onSelect(article);
    },
    [onSelect],
  );

  // A new key function makes the virtualizer lay out every hit again, so it changes only with the hits.
  const getItemKey = useCallback((index: number) => hits[index].id, [hits]);
  const virtualizer = useWindowVirtualizer({
    count: hits.length,
    estimateSize: () => ROW_ESTIMATE,
    overscan: OVERSCAN,
    scrollMargin: bodyTop,
    getItemKey,
    rangeExtractor,
    // A row that has no layout (the table hidden) keeps its estimate rather than counting as empty.
    measureElement: (element, entry, instance) => measureElement(element, entry, instance) || ROW_ESTIMATE,
  });

  // Checked after every redraw: a banner or the bulk panel above the table moves the rows down.
  useLayoutEffect(() => {
    const top = documentTop(bodyRef.current);
    if (top !== bodyTop) setBodyTop(top);
  });

  const rows = [];
  let drawnTo = bodyTop;
  for (const item of virtualizer.getVirtualItems()) {
    if (item.start > drawnTo) rows.push(<Gap key={`gap-${item.index}`} height={item.start - drawnTo} />);
    const article = hits[item.index];
    rows.push(
      <ArticleRow
        key={item.key}
        index={item.index}
        measure={virtualizer.measureElement}
        article={article}
        sale={activeSaleOf(article.id, sales)}
        onSelect={open}
        onFocus={setFocusedId}
      />,
    );
    drawnTo = item.end;
  }
  const listEnd = bodyTop + virtualizer.getTotalSize();
  if (listEnd > drawnTo) rows.push(<Gap key="gap-end" height={listEnd - drawnTo} />);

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
        <tbody
          ref={bodyRef}
          onBlur={(event) => {
            if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedId(null);
          }}
        >
          {rows}
        </tbody>
      </table>
    </div>
  );
}

/** The distance from the top of the document, whatever the window's scroll position. */
function documentTop(element: HTMLElement | null): number {
  let top = 0;
  for (let at = element; at; at = at.offsetParent as HTMLElement | null) top += at.offsetTop;
  return top;
}

/** The height of rows that are not drawn; hidden from assistive technology and the pointer. */
function Gap({ height }: { height: number }) {
  // Never the node the browser keeps the window's place by: a gap's place follows from the scroll
  // position itself, so the rows drawn for a new place push it down, the window would follow it,
  // more rows would be drawn, and so on to the list's end. The drawn rows stay such nodes, so a
  // row added above them moves nothing in sight.
  return (
    <tr aria-hidden="true" style={{ pointerEvents: "none", overflowAnchor: "none" }}>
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
