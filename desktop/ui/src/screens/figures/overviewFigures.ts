// The overview's figures, computed from the whole data set at each render: the result of a
// month, the capital tied up in stock, the status counts, the open next steps, the six-month
// series with its bar heights, and the latest history entries with their article names.

import type { Article, HistoryEvent, LoadDataResult } from "../../types";
import { realisedProfit } from "../../lib/profit";
import { isActiveStatus, soldStatuses } from "../../lib/statuses";
import { articlesById } from "../../lib/bookIndex";
import { activeSalesOfMonth, expensesOfMonth, monthsEndingWith, sumExpenses } from "./months";

type Figures = Pick<LoadDataResult, "articles" | "sales" | "expenses">;

/** Realised profit of the month's active sales minus the month's expenses; a sale without its article adds 0. */
export function monthResult(data: Figures, key: string): number {
  const byId = articlesById(data.articles);
  let cents = 0;
  for (const sale of activeSalesOfMonth(data.sales, key)) {
    const article = byId.get(sale.articleId);
    if (article) cents += realisedProfit(article, sale).profitCents;
  }
  return cents - sumExpenses(expensesOfMonth(data.expenses, key));
}

/** All costs of the articles still in stock; the asking price is not part of it. */
export function investedCapital(articles: readonly Article[]): number {
  return articles
    .filter((article) => isActiveStatus(article.status))
    .reduce(
      (sum, a) => sum + a.purchasePriceCents + a.purchaseShippingCents + a.preparationCents + a.packagingCents + a.otherCostsCents,
      0,
    );
}

export interface StatusCounts {
  online: number;
  stock: number;
  sold: number;
}

export function statusCounts(articles: readonly Article[]): StatusCounts {
  const sold = soldStatuses as readonly string[];
  return {
    online: articles.filter((a) => a.status === "Online").length,
    stock: articles.filter((a) => a.status === "Im Bestand").length,
    sold: articles.filter((a) => sold.includes(a.status)).length,
  };
}

export interface NextSteps {
  waiting: number;
  paid: number;
  openTasks: number;
  drafts: number;
}

export function nextSteps(data: Pick<LoadDataResult, "articles" | "tasks" | "drafts">): NextSteps {
  return {
    waiting: data.articles.filter((a) => a.status === "Im Bestand").length,
    paid: data.articles.filter((a) => a.status === "Bezahlt").length,
    openTasks: data.tasks.filter((t) => t.completedAt === "").length,
    drafts: data.drafts.length,
  };
}

export interface MonthValue {
  key: string;
  cents: number;
}

/** The month results of the current month and the five before it, oldest first. */
export function sixMonthSeries(data: Figures, currentKey: string): MonthValue[] {
  return monthsEndingWith(currentKey, 6).map((key) => ({ key, cents: monthResult(data, key) }));
}

/** Whether the chart has anything recorded to draw: an active sale or an expense of any month. */
export function hasRecordedResults(data: Pick<LoadDataResult, "sales" | "expenses">): boolean {
  return data.sales.some((sale) => sale.status === "active") || data.expenses.length > 0;
}

/** Bar heights in percent of the track: the largest magnitude fills it, none is below 4. */
export function barHeights(values: readonly number[]): number[] {
  const scale = Math.max(1, ...values.map((v) => Math.abs(v)));
  return values.map((v) => Math.max(4, (Math.abs(v) / scale) * 100));
}

export interface RecentChange {
  event: HistoryEvent;
  article: Article | undefined;
  name: string;
}

/** The newest five history entries (the list comes newest first) with their article's name. */
export function recentChanges(data: Pick<LoadDataResult, "articles" | "history">, count = 5): RecentChange[] {
  const byId = articlesById(data.articles);
  return data.history.slice(0, count).map((event) => {
    const article = byId.get(event.articleId);
    return { event, article, name: article ? article.name : "Artikel" };
  });
}
