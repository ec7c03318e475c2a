// Which sales and expenses belong to a month, and the month keys the overview's chart runs
// over. A month key is "YYYY-MM"; sales and expenses belong to the month of their date text.

import type { Expense, Sale } from "../../types";
import { monthKey } from "../../lib/dates";
import { groupBy, oncePerList } from "../../lib/bookIndex";

// The short month names as the "de-DE" date facility writes them for a month alone; kept as a
// table like the long names, so every web view prints the same label.
const SHORT_MONTHS = ["Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"];

// Six months of the overview and each month picked in the analysis look up their entries here
// instead of passing over every sale and expense again.
const activeSalesByMonth = oncePerList((sales: readonly Sale[]) =>
  groupBy(
    sales.filter((sale) => sale.status === "active"),
    (sale) => monthKey(sale.soldAt),
  ),
);
const expensesByMonth = oncePerList((expenses: readonly Expense[]) => groupBy(expenses, (e) => monthKey(e.incurredAt)));

/** Active sales dated in the month, in the order given. Cancelled and returned sales never count. */
export function activeSalesOfMonth(sales: readonly Sale[], key: string): Sale[] {
  return [...(activeSalesByMonth(sales).get(key) ?? [])];
}

/** Expenses dated in the month. */
export function expensesOfMonth(expenses: readonly Expense[], key: string): Expense[] {
  return [...(expensesByMonth(expenses).get(key) ?? [])];
}

/** Sum of the expenses' amounts. */
export function sumExpenses(expenses: readonly Expense[]): number {
  return expenses.reduce((sum, expense) => sum + expense.amountCents, 0);
}

/** The month and the count - 1 calendar months before it, oldest first, across year ends. */
export function monthsEndingWith(key: string, count: number): string[] {
  const m = /^(\d{4})-(\d{2})$/.exec(key);
  if (!m) return [key];
  const index = Number(m[1]) * 12 + Number(m[2]) - 1;
  const keys: string[] = [];
  for (let i = index - count + 1; i <= index; i++) {
    keys.push(`${String(Math.floor(i / 12)).padStart(4, "0")}-${String((i % 12) + 1).padStart(2, "0")}`);
  }
  return keys;
}

/** The short German month name of a month key ("Mär" for "2026-03"); the key itself when unreadable. */
export function shortMonthName(key: string): string {
  const m = /^\d{4}-(\d{2})$/.exec(key);
  const month = m ? Number(m[1]) : 0;
  return month >= 1 && month <= 12 ? SHORT_MONTHS[month - 1] : key;
}
