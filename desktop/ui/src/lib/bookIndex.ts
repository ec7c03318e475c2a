// Lookups over the lists of a load_data answer, each built in one pass over its list the first
// time a screen asks and kept for as long as that list lives. The page never changes a list it
// received (a reload brings new ones), so a list's identity stands for its content: every screen
// and every render of the same answer shares one map, and a book of thousands of articles costs
// a map lookup per row where a search through another list would cost the whole list.

import type { Article, HistoryEvent, Sale } from "../types";

/** `derive` applied at most once per list object; later calls with the same list get the kept result. */
export function oncePerList<L extends object, R>(derive: (list: L) => R): (list: L) => R {
  const kept = new WeakMap<L, R>();
  return (list) => {
    let result = kept.get(list);
    if (result === undefined && !kept.has(list)) {
      result = derive(list);
      kept.set(list, result);
    }
    return result as R;
  };
}

/** The entries grouped by a key, each group in list order. */
export function groupBy<T>(list: readonly T[], keyOf: (entry: T) => string): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const entry of list) {
    const key = keyOf(entry);
    const group = groups.get(key);
    if (group) group.push(entry);
    else groups.set(key, [entry]);
  }
  return groups;
}

/** Articles by id, for the article of a sale, a task or a history entry. */
export const articlesById = oncePerList(
  (articles: readonly Article[]) => new Map(articles.map((article) => [article.id, article])),
);

export const salesById = oncePerList((sales: readonly Sale[]) => new Map(sales.map((sale) => [sale.id, sale])));

/** Each article's sales of every status, in list order (the newest first). */
export const salesByArticle = oncePerList((sales: readonly Sale[]) => groupBy(sales, (sale) => sale.articleId));

/** Each article's first sale in list order whose status is "active". */
export const activeSaleByArticle = oncePerList((sales: readonly Sale[]) => {
  const active = new Map<string, Sale>();
  for (const sale of sales) {
    if (sale.status === "active" && !active.has(sale.articleId)) active.set(sale.articleId, sale);
  }
  return active;
});

/** Each article's history entries, in list order (the newest first). */
export const historyByArticle = oncePerList((history: readonly HistoryEvent[]) =>
  groupBy(history, (event) => event.articleId),
);

export const salesOfArticle = (sales: readonly Sale[], articleId: string): Sale[] =>
  salesByArticle(sales).get(articleId) ?? [];

export const historyOfArticle = (history: readonly HistoryEvent[], articleId: string): HistoryEvent[] =>
  historyByArticle(history).get(articleId) ?? [];
