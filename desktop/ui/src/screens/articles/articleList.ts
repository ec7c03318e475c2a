// What the articles screen lists: the option lists of its filters, the hits of a search and its
// filters in the chosen order, and the rules of the bulk selection. Pure functions over the last
// load_data answer, so the tests can table them. What depends on the articles alone (option
// lists, lower-case search texts, the order of each sort, the active sale of each article) is
// built once per answer when first asked for and kept, so a keystroke in the search costs one
// pass over the articles and a reload pays only for what the screen shows.

import type { Article, ArticleStatus, Sale, SavedView } from "../../types";
import { articleStatuses, isActiveStatus } from "../../lib/statuses";
import { parseTimestamp } from "../../lib/dates";
import { activeSaleByArticle, oncePerList } from "../../lib/bookIndex";

export const ALL_STATUSES = "Alle Status";
export const ALL_PLATFORMS = "Alle Plattformen";
export const ALL_CATEGORIES = "Alle Kategorien";

export const periodOptions = ["Jeder Zeitraum", "Letzte 30 Tage", "Dieses Jahr"] as const;
export const sortOptions = ["Zuletzt geändert", "Name A–Z", "Preis aufsteigend", "Preis absteigend"] as const;
export const statusOptions: readonly string[] = [ALL_STATUSES, ...articleStatuses];

/** The most articles one bulk action may change; the core refuses more. */
export const BULK_LIMIT = 200;

/**
 * The search text and the control values as the screen holds them: the visible option texts,
 * which is also how a saved view stores them.
 */
export interface ListQuery {
  query: string;
  status: string;
  platform: string;
  category: string;
  period: string;
  sort: string;
}

export const initialQuery: ListQuery = {
  query: "",
  status: ALL_STATUSES,
  platform: ALL_PLATFORMS,
  category: ALL_CATEGORIES,
  period: periodOptions[0],
  sort: sortOptions[0],
};

/** The controls a saved view sets, taken from the view as it stands. */
export function queryOfView(view: SavedView): ListQuery {
  const { query, status, platform, category, period, sort } = view;
  return { query, status, platform, category, period, sort };
}

/** Distinct non-empty texts of one member, in code-unit order (capitals before small letters). */
function distinctTexts(articles: readonly Article[], pick: (a: Article) => string): string[] {
  return [...new Set(articles.map(pick).filter((text) => text !== ""))].sort();
}

export const platformOptions = oncePerList((articles: readonly Article[]) => distinctTexts(articles, (a) => a.platform));
export const categoryOptions = oncePerList((articles: readonly Article[]) => distinctTexts(articles, (a) => a.category));

/** How many articles count as active (stock that is not sold, archived or reversed). */
export const activeArticleCount = oncePerList(
  (articles: readonly Article[]) => articles.filter((a) => isActiveStatus(a.status)).length,
);

const DAY_MS = 86_400_000;

/**
 * The earliest creation time the period lets through, in milliseconds: 30 days before `now`,
 * local midnight of 1 January of `now`'s year, or the start of 1970 for every other period.
 */
export function periodThreshold(period: string, now: Date): number {
  if (period === "Letzte 30 Tage") return now.getTime() - 30 * DAY_MS;
  if (period === "Dieses Jahr") return new Date(now.getFullYear(), 0, 1).getTime();
  return 0;
}

/**
 * The lower-case form the search compares. German has no casing rules of its own (only
 * Lithuanian, Turkish and Azeri do), so the locale-free mapping gives the German result without
 * the locale lookup that makes each call many times dearer.
 */
export function lower(text: string): string {
  return text.toLowerCase();
}

function searchTextsOf(a: Article): string[] {
  return [a.name, a.sku, a.notes, a.category, a.platform].map(lower);
}

/**
 * The lower-case name, SKU, notes, category and platform of each article. Only a search reads
 * them, so an answer shown without one (every reload after an action) never builds them.
 */
const searchTexts = oncePerList(
  (articles: readonly Article[]) => new Map(articles.map((a) => [a, searchTextsOf(a)] as const)),
);

/** The creation time of each article in milliseconds, null when unreadable; read for a narrowed period. */
const creationTimes = oncePerList(
  (articles: readonly Article[]) => new Map(articles.map((a) => [a, parseTimestamp(a.createdAt)] as const)),
);

/**
 * The creation time as far as the whole period needs it, which keeps out only a time before 1970.
 * A text whose first four characters lie from "1971" to "9999" holds no such time: as a year of
 * four digits it stays within 1970 or later whatever its month, day and offset, and otherwise it
 * is no time at all, which the whole period lets in too. Such a text stands as 0, the whole
 * period's threshold, without reading it; only other texts are read.
 */
function creationForWholePeriod(article: Article): number | null {
  const year = article.createdAt.slice(0, 4);
  return year >= "1971" && year <= "9999" ? 0 : parseTimestamp(article.createdAt);
}

function passes(
  article: Article,
  textsOf: (article: Article) => readonly string[],
  createdOf: (article: Article) => number | null,
  q: ListQuery,
  needle: string,
  threshold: number,
): boolean {
  if (needle !== "" && !textsOf(article).some((text) => text.includes(needle))) return false;
  if (q.status !== ALL_STATUSES && q.status !== article.status) return false;
  if (q.platform !== ALL_PLATFORMS && q.platform !== article.platform) return false;
  if (q.category !== ALL_CATEGORIES && q.category !== article.category) return false;
  // A creation time that cannot be read (only a restored backup can hold one) hides the article
  // from the narrowed periods but never from the whole list.
  const created = createdOf(article);
  if (created === null) return q.period === periodOptions[0];
  return created >= threshold;
}

/** True when the article passes the search text (not trimmed) and the four filters. */
export function articleMatches(article: Article, q: ListQuery, now: Date): boolean {
  return passes(
    article,
    searchTextsOf,
    (a) => parseTimestamp(a.createdAt),
    q,
    lower(q.query),
    periodThreshold(q.period, now),
  );
}

const germanOrder = new Intl.Collator("de-DE");
const defaultOrder = new Intl.Collator();

/** The articles in the order of the chosen sort; equal keys keep their order. */
export function sortArticles(articles: readonly Article[], sort: string): Article[] {
  const list = [...articles];
  switch (sort) {
    case "Name A–Z":
      return list.sort((a, b) => germanOrder.compare(a.name, b.name));
    case "Preis aufsteigend":
      return list.sort((a, b) => a.askingPriceCents - b.askingPriceCents);
    case "Preis absteigend":
      return list.sort((a, b) => b.askingPriceCents - a.askingPriceCents);
    case "Zuletzt geändert":
      return list.sort((a, b) => defaultOrder.compare(b.updatedAt, a.updatedAt));
    default:
      return list;
  }
}

const sortedOrders = oncePerList((_articles: readonly Article[]) => new Map<string, Article[]>());

/** The articles in the sort's order, sorted once per answer and sort. */
function sortedOnce(articles: readonly Article[], sort: string): readonly Article[] {
  const orders = sortedOrders(articles);
  let sorted = orders.get(sort);
  if (!sorted) {
    sorted = sortArticles(articles, sort);
    orders.set(sort, sorted);
  }
  return sorted;
}

/**
 * The hits: the articles that pass the search and the filters, in the chosen order. The sort
 * is stable, so filtering the sorted list gives the same order as sorting the filtered one.
 */
export function articleHits(articles: readonly Article[], q: ListQuery, now: Date): Article[] {
  const needle = q.query === "" ? "" : lower(q.query);
  const texts = needle === "" ? null : searchTexts(articles);
  const textsOf = (a: Article) => texts?.get(a) ?? [];
  // The whole period, the screen's first choice, reads no time that cannot keep an article out.
  const times = q.period === periodOptions[0] ? null : creationTimes(articles);
  const createdOf = times ? (a: Article) => times.get(a) ?? null : creationForWholePeriod;
  const threshold = periodThreshold(q.period, now);
  return sortedOnce(articles, q.sort).filter((a) => passes(a, textsOf, createdOf, q, needle, threshold));
}

/** The first sale of the article with status "active", in the data's order. */
export function activeSaleOf(articleId: string, sales: readonly Sale[]): Sale | undefined {
  return activeSaleByArticle(sales).get(articleId);
}

/** The hits whose id is selected, in hit order; selected ids that are hidden are left out. */
export function selectedHits(hits: readonly Article[], selection: readonly string[]): Article[] {
  const chosen = new Set(selection);
  return hits.filter((a) => chosen.has(a.id));
}

/** The statuses from which every article may be put online. */
const onlineSources: readonly ArticleStatus[] = ["Im Bestand", "Pausiert", "Retourniert", "Storniert"];

export function canBulkOnline(selected: readonly Article[]): boolean {
  return selected.length > 0 && selected.every((a) => onlineSources.includes(a.status));
}

export function canBulkArchive(selected: readonly Article[]): boolean {
  return selected.length > 0 && selected.every((a) => a.status !== "Archiviert");
}

/**
 * The selection after ticking one row: a selected id is removed; another is added only while
 * fewer than BULK_LIMIT ids are selected (hidden ones count), else the selection stays.
 */
export function toggleSelection(selection: readonly string[], id: string): string[] {
  if (selection.includes(id)) return selection.filter((x) => x !== id);
  if (selection.length >= BULK_LIMIT) return [...selection];
  return [...selection, id];
}
