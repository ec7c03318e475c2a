// The table of hits: one row per article with its status, purchase price, price and result.
// The price and the result come from the active sale when there is one, else from the plan.

import { ChevronRight } from "lucide-react";
import type { Article, Sale } from "../../types";
import { StatusPill } from "../../components/StatusPill";
import { formatMoney } from "../../lib/money";
import { forecastProfit, realisedProfit } from "../../lib/profit";
import { activeSaleOf } from "./articleList";

interface ArticleTableProps {
  hits: readonly Article[];
  sales: readonly Sale[];
  onSelect: (article: Article) => void;
}

export function ArticleTable({ hits, sales, onSelect }: ArticleTableProps) {
  return (
    <div className="table-scroll">
      <table className="article-table">
        <thead>
          <tr>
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
        <tbody>
          {hits.map((article) => (
            <ArticleRow key={article.id} article={article} sale={activeSaleOf(article.id, sales)} onSelect={onSelect} />
          ))}
        </tbody>
      </table>
    </div>
  );
}

function ArticleRow({ article, sale, onSelect }: { article: Article; sale?: Sale; onSelect: (a: Article) => void }) {
  const price = sale ? sale.salePriceCents : article.askingPriceCents;
  const profit = (sale ? realisedProfit(article, sale) : forecastProfit(article)).profitCents;
  const resultClass = profit < 0 ? "money-result mono loss" : "money-result mono";
  return (
    <tr onClick={() => onSelect(article)}>
      <td>
        <button
          type="button"
          className="table-link"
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
