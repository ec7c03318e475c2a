// The analysis figures of one month: revenue, sale and operating costs and profit, the month's
// sales grouped by the article's platform or category, the months on offer, and the age of
// the articles still in stock.

import type { Article, LoadDataResult, Sale } from "../../types";
import { monthKey, parseTimestamp } from "../../lib/dates";
import { realisedProfit } from "../../lib/profit";
import { isActiveStatus } from "../../lib/statuses";
import { articlesById } from "../../lib/bookIndex";
import { activeSalesOfMonth, expensesOfMonth, sumExpenses } from "./months";

type Figures = Pick<LoadDataResult, "articles" | "sales" | "expenses">;

const DAY_MS = 86_400_000;

/** The months to choose from: the current one and every month with a sale of any status or an expense, newest first. */
export function monthOptions(data: Pick<LoadDataResult, "sales" | "expenses">, currentKey: string): string[] {
  const keys = new Set<string>([currentKey]);
  for (const sale of data.sales) keys.add(monthKey(sale.soldAt));
  for (const expense of data.expenses) keys.add(monthKey(expense.incurredAt));
  return [...keys].sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
}

export interface MonthFigures {
  sales: Sale[];
  revenueCents: number;
  saleCostsCents: number;
  operatingCostsCents: number;
  costsCents: number;
  profitCents: number;
}

function revenueOf(sale: Sale): number {
  return sale.salePriceCents + sale.buyerShippingCents;
}

/** The month's active sales and their money; a sale whose article is gone brings revenue but no costs. */
export function monthFigures(data: Figures, key: string): MonthFigures {
  const byId = articlesById(data.articles);
  const sales = activeSalesOfMonth(data.sales, key);
  let revenueCents = 0;
  let saleCostsCents = 0;
  for (const sale of sales) {
    revenueCents += revenueOf(sale);
    const article = byId.get(sale.articleId);
    if (article) saleCostsCents += realisedProfit(article, sale).expensesCents;
  }
  const operatingCostsCents = sumExpenses(expensesOfMonth(data.expenses, key));
  const costsCents = saleCostsCents + operatingCostsCents;
  return { sales, revenueCents, saleCostsCents, operatingCostsCents, costsCents, profitCents: revenueCents - costsCents };
}

export interface BreakdownGroup {
  key: string;
  revenueCents: number;
  profitCents: number;
  count: number;
}

/**
 * The sales grouped by the article's current platform or category ("Ohne Angabe" when empty),
 * highest revenue first; equal revenues keep the order of their first sale. Sales whose
 * article is gone are left out.
 */
export function breakdown(sales: readonly Sale[], articles: readonly Article[], field: "platform" | "category"): BreakdownGroup[] {
  const byId = articlesById(articles);
  const groups = new Map<string, BreakdownGroup>();
  for (const sale of sales) {
    const article = byId.get(sale.articleId);
    if (!article) continue;
    const key = article[field] === "" ? "Ohne Angabe" : article[field];
    const group = groups.get(key) ?? { key, revenueCents: 0, profitCents: 0, count: 0 };
    group.revenueCents += revenueOf(sale);
    group.profitCents += realisedProfit(article, sale).profitCents;
    group.count += 1;
    groups.set(key, group);
  }
  // Array.prototype.sort is stable, so equal revenues stay in order of first appearance.
  return [...groups.values()].sort((a, b) => b.revenueCents - a.revenueCents);
}

export interface StockAge {
  upTo30: number;
  upTo90: number;
  over90: number;
}

/** Whole days since creation, or null for a future or unreadable creation time. */
export function ageInDays(createdAt: string, now: Date): number | null {
  const created = parseTimestamp(createdAt);
  if (created === null) return null;
  const days = Math.floor((now.getTime() - created) / DAY_MS);
  return days >= 0 ? days : null;
}

/** The active articles counted by whole days since their creation: 0–30, 31–90, 91 and more. */
export function stockAge(articles: readonly Article[], now: Date): StockAge {
  const age: StockAge = { upTo30: 0, upTo90: 0, over90: 0 };
  for (const article of articles) {
    if (!isActiveStatus(article.status)) continue;
    const days = ageInDays(article.createdAt, now);
    if (days === null) continue;
    if (days <= 30) age.upTo30 += 1;
    else if (days <= 90) age.upTo90 += 1;
    else age.over90 += 1;
  }
  return age;
}

/** "Verkauf" for exactly one sale, "Verkäufe" otherwise (also for none). */
export function salesWord(count: number): string {
  return count === 1 ? "Verkauf" : "Verkäufe";
}
