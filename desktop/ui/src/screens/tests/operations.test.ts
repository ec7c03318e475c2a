// The figures, filters and form checks of the expenses and tasks screens.
import { describe, expect, it } from "vitest";
import type { Expense, ExpenseCategory, Task } from "../../types";
import {
  categorySums,
  checkExpenseForm,
  expenseMonths,
  largestCategory,
  periodMonths,
  shownExpenses,
  totalCents,
  type ExpenseFormValues,
} from "../operations/expenses";
import { checkTaskForm, isOverdue, shownTasks, taskFigures } from "../operations/tasks";
import { UNREADABLE_DATE } from "../../lib/dateInputs";

let n = 0;
function expense(incurredAt: string, category: ExpenseCategory, amountCents: number): Expense {
  n++;
  return { id: `e${n}`, title: `Ausgabe ${n}`, category, amountCents, incurredAt, note: "", createdAt: "" };
}
function task(dueAt: string, completedAt = ""): Task {
  n++;
  return { id: `t${n}`, title: `Aufgabe ${n}`, articleId: "", dueAt, note: "", completedAt, createdAt: "" };
}

describe("expense figures", () => {
  const march = expense("2025-03-14", "Fahrt", 1200);
  const january = expense("2025-01-02", "Material", 500);
  const january2 = expense("2025-01-30", "Fahrt", 300);
  const list = [march, january2, january];

  it("offers each month once, newest first", () => {
    expect(expenseMonths(list)).toEqual(["2025-03", "2025-01"]);
    expect(expenseMonths([])).toEqual([]);
  });

  it.each([
    ["all", ["2025-03", "2025-01"]],
    ["2025-03", ["2025-03", "2025-01"]],
    // The chosen month lost its last expense: it stays on offer, in its place among the others.
    ["2025-02", ["2025-03", "2025-02", "2025-01"]],
    ["2026-01", ["2026-01", "2025-03", "2025-01"]],
  ])("the period %s is offered by the select", (period, months) => {
    expect(periodMonths(list, period)).toEqual(months);
  });

  it.each([
    ["all", [march, january2, january], 2000],
    ["2025-01", [january2, january], 800],
    ["2025-03", [march], 1200],
    ["2024-12", [], 0],
  ])("the period %s shows its expenses in data order with their total", (period, shown, total) => {
    expect(shownExpenses(list, period)).toEqual(shown);
    expect(totalCents(shownExpenses(list, period))).toBe(total);
  });

  it("sums by category in the category order and leaves empty ones out", () => {
    expect(categorySums(list)).toEqual([
      { category: "Material", cents: 500 },
      { category: "Fahrt", cents: 1500 },
    ]);
  });

  it.each([
    ["the largest sum", [expense("2025-01-01", "Lager", 100), expense("2025-01-01", "Software", 900)], "Software"],
    ["the earlier category on equal sums", [expense("2025-01-01", "Sonstiges", 400), expense("2025-01-01", "Fahrt", 400)], "Fahrt"],
    ["none without expenses", [], null],
  ])("the largest category is %s", (_name, expenses, expected) => {
    expect(largestCategory(categorySums(expenses))).toBe(expected);
  });
});

describe("the expense form check", () => {
  const valid: ExpenseFormValues = {
    title: "  Versandkartons ",
    category: "Material",
    amount: "12,50",
    incurredAt: "2025-03-01",
    note: " 20 Stück ",
  };
  const refused = (patch: Partial<ExpenseFormValues>) => checkExpenseForm({ ...valid, ...patch });

  it("sends title and note trimmed and the amount in cents", () => {
    expect(checkExpenseForm(valid)).toEqual({
      ok: true,
      input: { title: "Versandkartons", category: "Material", amountCents: 1250, incurredAt: "2025-03-01", note: "20 Stück" },
    });
  });

  it.each([
    ["0,01", 1],
    [" 12,50 € ", 1250],
    ["1000000000", 100_000_000_000],
  ])("accepts the amount %j as %d cents", (amount, cents) => {
    const checked = refused({ amount });
    expect(checked.ok && checked.input.amountCents).toBe(cents);
  });

  it.each([
    ["an amount of 0", { amount: "0" }, "Betrag muss zwischen 0,01 € und 1.000.000.000,00 € liegen."],
    ["an amount of 0,00", { amount: "0,00" }, "Betrag muss zwischen 0,01 € und 1.000.000.000,00 € liegen."],
    ["an amount above the limit", { amount: "1000000000,01" }, "Betrag muss zwischen 0,01 € und 1.000.000.000,00 € liegen."],
    ["an amount with thousands dots", { amount: "1.234,50" }, "Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben."],
    ["an empty amount", { amount: "" }, "Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben."],
    ["a bad amount before an empty title", { amount: "x", title: "" }, "Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben."],
    ["a title of blanks", { title: "   " }, "Bezeichnung fehlt."],
    ["an empty title before a bad date", { title: "", incurredAt: "" }, "Bezeichnung fehlt."],
    ["a title of 161 characters", { title: "a".repeat(161) }, "Bezeichnung ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt)."],
    ["a title of 81 umlauts (162 bytes)", { title: "ä".repeat(81) }, "Bezeichnung ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt)."],
    ["an unknown category", { category: "material" as ExpenseCategory }, "Bitte eine Kategorie wählen."],
    ["an empty date", { incurredAt: "" }, "Bitte ein gültiges Datum eingeben."],
    ["the 30th of February", { incurredAt: "2025-02-30" }, "Bitte ein gültiges Datum eingeben."],
    ["a five-digit year", { incurredAt: "20255-01-15" }, "Bitte ein gültiges Datum eingeben."],
    ["a note of 1001 characters", { note: "n".repeat(1001) }, "Notiz ist zu lang (höchstens 1000 Zeichen, Umlaute zählen doppelt)."],
    ["a note of 334 euro signs (1002 bytes)", { note: "€".repeat(334) }, "Notiz ist zu lang (höchstens 1000 Zeichen, Umlaute zählen doppelt)."],
  ])("refuses %s", (_name, patch, message) => {
    expect(refused(patch)).toEqual({ ok: false, error: message });
  });

  it("counts the bytes the core counts, after trimming", () => {
    expect(refused({ title: "ä".repeat(80) }).ok).toBe(true);
    expect(refused({ title: ` ${"ä".repeat(80)} ` }).ok).toBe(true);
    expect(refused({ title: "📦".repeat(40) }).ok).toBe(true);
    expect(refused({ title: "📦".repeat(41) }).ok).toBe(false);
    expect(refused({ note: "ü".repeat(500) }).ok).toBe(true);
  });
});

describe("tasks", () => {
  const today = "2025-03-10";
  const open = task("");
  const yesterday = task("2025-03-09");
  const dueToday = task("2025-03-10");
  const doneLate = task("2025-03-01", "2025-03-05T10:00:00+00:00");
  const list = [open, yesterday, dueToday, doneLate];

  it.each([
    ["an open task due yesterday", yesterday, true],
    ["an open task due today", dueToday, false],
    ["an open task without due date", open, false],
    ["a done task due before today", doneLate, false],
  ])("%s is overdue: %s", (_name, t, expected) => {
    expect(isOverdue(t, today)).toBe(expected);
  });

  it("counts open, overdue and done tasks", () => {
    expect(taskFigures(list, today)).toEqual({ open: 3, overdue: 1, done: 1 });
    expect(taskFigures([], today)).toEqual({ open: 0, overdue: 0, done: 0 });
  });

  it.each([
    ["open", [open, yesterday, dueToday]],
    ["done", [doneLate]],
    ["all", list],
  ] as const)("the filter %s shows its tasks in data order", (filter, shown) => {
    expect(shownTasks(list, filter)).toEqual(shown);
  });
});

describe("the task form check", () => {
  const valid = { title: " Paket versenden ", articleId: "a1", dueAt: "", note: " " };

  it("sends title and note trimmed, the article and due date as entered", () => {
    expect(checkTaskForm(valid)).toEqual({
      ok: true,
      input: { title: "Paket versenden", articleId: "a1", dueAt: "", note: "" },
    });
  });

  it.each([
    ["an empty title", { title: " " }, "Aufgabe fehlt."],
    ["an empty title before a bad due date", { title: "", dueAt: "morgen" }, "Aufgabe fehlt."],
    ["a title of 161 characters", { title: "b".repeat(161) }, "Aufgabe ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt)."],
    ["a title of 100 umlauts", { title: "ö".repeat(100) }, "Aufgabe ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt)."],
    ["a due date that is a word", { dueAt: "morgen" }, "Bitte ein gültiges Fälligkeitsdatum eingeben."],
    ["a due date of 31 April", { dueAt: "2025-04-31" }, "Bitte ein gültiges Fälligkeitsdatum eingeben."],
    ["a due date the browser could not read", { dueAt: UNREADABLE_DATE }, "Bitte ein gültiges Fälligkeitsdatum eingeben."],
    ["a due date with a five-digit year", { dueAt: "20255-01-15" }, "Bitte ein gültiges Fälligkeitsdatum eingeben."],
    ["a note of 1001 characters", { note: "n".repeat(1001) }, "Notiz ist zu lang (höchstens 1000 Zeichen, Umlaute zählen doppelt)."],
    ["a note of 501 umlauts", { note: "ß".repeat(501) }, "Notiz ist zu lang (höchstens 1000 Zeichen, Umlaute zählen doppelt)."],
  ])("refuses %s", (_name, patch, message) => {
    expect(checkTaskForm({ ...valid, ...patch })).toEqual({ ok: false, error: message });
  });
});
