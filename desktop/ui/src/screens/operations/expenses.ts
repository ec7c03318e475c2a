// What the expenses screen derives from the expense list (period months, shown rows, totals,
// sums per category) and the check of its form. The list is taken in the order load_data gives
// it; nothing here sorts the expenses themselves.

import "../../lib/zodConfig";
import { z } from "zod";
import type { Expense, ExpenseCategory, ExpenseInput } from "../../types";
import { centsRule, parseMoney } from "../../lib/money";
import { expenseCategories } from "../../lib/statuses";
import { withStoredOption } from "../../lib/options";
import { firstIssue } from "./formRules";
import { dateRule } from "../../lib/dateRule";
import { fitsBytes, tooLongMessage } from "../../lib/textLimits";

/** The period filter: "all" or a month key "YYYY-MM". */
export type ExpensePeriod = string;

/** The distinct months of the expense dates, newest first. */
export function expenseMonths(expenses: readonly Expense[]): string[] {
  const months = new Set(expenses.map((e) => e.incurredAt.slice(0, 7)));
  return [...months].sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
}

/**
 * The months the period select offers, newest first: those of the expenses, plus the chosen month
 * when no expense is left in it, so the select keeps naming the month the list is filtered by.
 */
export function periodMonths(expenses: readonly Expense[], period: ExpensePeriod): string[] {
  const months = expenseMonths(expenses);
  if (period === "all") return months;
  return withStoredOption(months, period).sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
}

/** The expenses of the chosen period, in data order. */
export function shownExpenses(expenses: readonly Expense[], period: ExpensePeriod): Expense[] {
  return period === "all" ? [...expenses] : expenses.filter((e) => e.incurredAt.startsWith(period));
}

export function totalCents(expenses: readonly Expense[]): number {
  return expenses.reduce((sum, e) => sum + e.amountCents, 0);
}

export interface CategorySum {
  category: ExpenseCategory;
  cents: number;
}

/** The sum per category in the category order; categories that sum to 0 are left out. */
export function categorySums(expenses: readonly Expense[]): CategorySum[] {
  const cents = new Map<string, number>();
  for (const e of expenses) cents.set(e.category, (cents.get(e.category) ?? 0) + e.amountCents);
  return expenseCategories
    .map((category) => ({ category, cents: cents.get(category) ?? 0 }))
    .filter((s) => s.cents !== 0);
}

/** The category with the largest sum; on equal sums the earlier one in the category order. */
export function largestCategory(sums: readonly CategorySum[]): ExpenseCategory | null {
  let best: CategorySum | null = null;
  for (const s of sums) if (best === null || s.cents > best.cents) best = s;
  return best?.category ?? null;
}

/** The form's fields as typed. */
export interface ExpenseFormValues {
  title: string;
  category: ExpenseCategory;
  amount: string;
  incurredAt: string;
  note: string;
}

export const EXPENSE_DATE_MESSAGE = "Bitte ein gültiges Datum eingeben.";
export const EXPENSE_AMOUNT_MESSAGE = "Betrag muss zwischen 0,01 € und 1.000.000.000,00 € liegen.";

// Members in the order in which the form reports the first failure.
const expenseRules = z.object({
  title: z
    .string()
    .refine((t) => t.trim() !== "", { error: "Bezeichnung fehlt." })
    .refine((t) => fitsBytes(t.trim(), 160), { error: tooLongMessage("Bezeichnung", 160) }),
  category: z.enum(expenseCategories as [ExpenseCategory, ...ExpenseCategory[]], {
    error: "Bitte eine Kategorie wählen.",
  }),
  amountCents: z
    .number()
    .refine((cents) => centsRule.safeParse(cents).success && cents >= 1, { error: EXPENSE_AMOUNT_MESSAGE }),
  incurredAt: dateRule({ invalid: EXPENSE_DATE_MESSAGE, missing: EXPENSE_DATE_MESSAGE }),
  note: z.string().refine((t) => fitsBytes(t.trim(), 1000), { error: tooLongMessage("Notiz", 1000) }),
});

export type FormCheck<T> = { ok: true; input: T } | { ok: false; error: string };

/**
 * The input to send for the form's values, or the message for the form: the amount is converted
 * first, then the rules are checked in the order title, category, amount, date, note. Title and
 * note are sent trimmed, everything else as entered.
 */
export function checkExpenseForm(values: ExpenseFormValues): FormCheck<ExpenseInput> {
  const money = parseMoney(values.amount);
  if (!money.ok) return { ok: false, error: money.error };
  const checked = expenseRules.safeParse({
    title: values.title,
    category: values.category,
    amountCents: money.cents,
    incurredAt: values.incurredAt,
    note: values.note,
  });
  if (!checked.success) return { ok: false, error: firstIssue(checked.error.issues) };
  return {
    ok: true,
    input: {
      title: values.title.trim(),
      category: values.category,
      amountCents: money.cents,
      incurredAt: values.incurredAt,
      note: values.note.trim(),
    },
  };
}
