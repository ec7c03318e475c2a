// Business expenses that belong to no article: a period filter, three figures, an inline form
// for a new or changed expense, the list "Ausgabenbuch" and the sums per category. Every change
// goes through the frame's action wrapper; the form, the filter and an open confirmation live
// only while the page is shown.

import { useCallback, useMemo, useState } from "react";
import { useForm } from "react-hook-form";
import { Plus } from "lucide-react";
import type { Expense, LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import { backend } from "../backend";
import { EmptyState } from "../components/EmptyState";
import { PageHeading } from "../components/PageHeading";
import { centsToInput, formatMoney } from "../lib/money";
import { formatDate, monthLabel } from "../lib/dates";
import { useProposedDay, useToday } from "../app/today";
import { expenseCategories } from "../lib/statuses";
import {
  categorySums,
  checkExpenseForm,
  largestCategory,
  periodMonths,
  shownExpenses,
  totalCents,
  type ExpenseFormValues,
} from "./operations/expenses";
import { DeleteConfirm, Figure, RowActions } from "./operations/RowActions";
import { OperationRows } from "./operations/OperationRows";
import "../styles/operations.css";
import { FormEnd } from "./operations/FormEnd";
import { useFormError } from "./operations/useFormError";
import { useFormOpener } from "./operations/useFormOpener";

export interface ExpensesPageProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
}

const emptyForm = (today: string): ExpenseFormValues => ({
  title: "",
  category: "Sonstiges",
  amount: "",
  incurredAt: today,
  note: "",
});

export function ExpensesPage({ data, action, busy }: ExpensesPageProps) {
  const [editing, setEditing] = useState<Expense | null>(null);
  const [open, setOpen] = useState(false);
  // Each opening mounts the form afresh, so its fields take the values just set and the title gets the focus.
  const [formKey, setFormKey] = useState(0);
  const [period, setPeriod] = useState("all");
  const [confirming, setConfirming] = useState<string | null>(null);
  const today = useToday();
  const { register, handleSubmit, reset, watch, getValues, setValue } = useForm<ExpenseFormValues>({
    defaultValues: emptyForm(today),
  });
  const [formError, setFormError] = useFormError(watch, checkExpenseForm);
  // A new expense is proposed today's date, which follows the day while the form stays open.
  useProposedDay(
    open && editing === null,
    useCallback(() => getValues("incurredAt"), [getValues]),
    useCallback((day: string) => setValue("incurredAt", day), [setValue]),
  );

  // Worked out once per data answer and period; the form's typing and the busy flag only redraw.
  const months = useMemo(() => periodMonths(data.expenses, period), [data.expenses, period]);
  const { shown, total, sums, largest } = useMemo(() => {
    const list = shownExpenses(data.expenses, period);
    const perCategory = categorySums(list);
    return { shown: list, total: totalCents(list), sums: perCategory, largest: largestCategory(perCategory) };
  }, [data.expenses, period]);

  const { formRef, remember, giveBack } = useFormOpener(formKey);

  const resetForm = () => {
    reset(emptyForm(today));
    setEditing(null);
    setOpen(false);
    setFormError("");
    giveBack();
  };
  const openForm = (expense: Expense | null) => {
    reset(
      expense
        ? {
            title: expense.title,
            category: expense.category,
            amount: centsToInput(expense.amountCents),
            incurredAt: expense.incurredAt,
            note: expense.note,
          }
        : emptyForm(today),
    );
    setEditing(expense);
    setFormError("");
    setOpen(true);
    setFormKey((k) => k + 1);
    remember();
  };

  const save = async (values: ExpenseFormValues) => {
    const checked = checkExpenseForm(values);
    if (!checked.ok) {
      setFormError(checked.error);
      return;
    }
    const done = editing
      ? await action(() => backend.saveExpense(editing.id, checked.input), "Ausgabe aktualisiert.")
      : await action(() => backend.saveExpense(null, checked.input), "Ausgabe erfasst.");
    if (done) resetForm();
  };

  const remove = async (id: string) => {
    if (await action(() => backend.deleteExpense(id), "Ausgabe gelöscht.")) setConfirming(null);
  };

  return (
    <section className="page operations-page">
      <PageHeading
        eyebrow="KOSTEN IM BLICK"
        title="Betriebsausgaben"
        subtitle="Erfasse zusätzliche Kosten wie Material, Fahrten und Software."
      >
        <button type="button" className="button button-primary" onClick={() => openForm(null)}>
          <Plus size={16} aria-hidden="true" /> Ausgabe erfassen
        </button>
      </PageHeading>

      <p className="operation-intro">
        Einkauf, Versand und Plattformgebühren erfasst du weiterhin am Artikel oder Verkauf. Hier gehören nur
        zusätzliche Betriebsausgaben hinein.
      </p>

      <div className="metric-grid operations-metrics">
        <Figure
          primary
          label="Zusätzliche Ausgaben"
          value={formatMoney(total)}
          note={period === "all" ? "Gesamter Zeitraum" : period}
        />
        <Figure label="Einträge" value={String(shown.length)} note="Im gewählten Zeitraum" />
        <Figure
          label="Größte Kategorie"
          value={largest ?? "—"}
          mono={false}
          note={largest ? "Nach erfasstem Betrag" : "Noch keine Ausgaben"}
        />
      </div>

      {open && (
        <form ref={formRef} key={formKey} className="panel operation-form" noValidate onSubmit={handleSubmit(save)}>
          <div className="operation-form-head">
            <h2>{editing ? "Ausgabe bearbeiten" : "Neue Ausgabe"}</h2>
            <button type="button" className="text-button" onClick={resetForm}>
              Schließen
            </button>
          </div>
          <div className="form-grid">
            <div className="field">
              <label htmlFor="expense-title">Bezeichnung</label>
              <input
                id="expense-title"
                type="text"
                maxLength={160}
                placeholder="z. B. Versandkartons"
                {...register("title")}
              />
            </div>
            <div className="field">
              <label htmlFor="expense-category">Kategorie</label>
              <select id="expense-category" {...register("category")}>
                {expenseCategories.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </select>
            </div>
            <div className="field">
              <label htmlFor="expense-amount">Betrag in €</label>
              <input id="expense-amount" type="text" inputMode="decimal" placeholder="0,00" {...register("amount")} />
            </div>
            <div className="field">
              <label htmlFor="expense-date">Datum</label>
              <input id="expense-date" type="date" {...register("incurredAt")} />
            </div>
            <div className="field field-wide">
              <label htmlFor="expense-note">Notiz</label>
              <textarea id="expense-note" rows={2} maxLength={1000} placeholder="Optional" {...register("note")} />
            </div>
          </div>
          <FormEnd error={formError} busy={busy} onCancel={resetForm} />
        </form>
      )}

      <section className="panel operation-list">
        <div className="operation-list-head">
          <div>
            <h2>Ausgabenbuch</h2>
            <p className="panel-subtitle">Alle zusätzlichen Kosten mit Datum und Kategorie.</p>
          </div>
          <label className="month-picker">
            <span className="filter-label">Zeitraum </span>
            <select value={period} onChange={(e) => setPeriod(e.target.value)}>
              <option value="all">Alle</option>
              {months.map((m) => (
                <option key={m} value={m}>
                  {monthLabel(m)}
                </option>
              ))}
            </select>
          </label>
        </div>
        {shown.length === 0 ? (
          <EmptyState
            title="Keine Ausgaben erfasst"
            body="Zusätzliche Betriebsausgaben erscheinen hier und fließen in dein Monatsergebnis ein."
          />
        ) : (
          <OperationRows
            items={shown}
            label="Ausgabenbuch"
            keep={[editing?.id ?? null, confirming]}
          >
            {(expense) => (
              <>
                <div className="operation-text">
                  <strong>{expense.title}</strong>
                  <small>
                    {formatDate(expense.incurredAt)} · {expense.category}
                    {expense.note !== "" && ` · ${expense.note}`}
                  </small>
                </div>
                <span className="operation-amount mono">{formatMoney(expense.amountCents)}</span>
                <RowActions
                  title={expense.title}
                  focusKey={`expense-${expense.id}`}
                  onEdit={() => openForm(expense)}
                  onDelete={() => setConfirming(expense.id)}
                />
                {confirming === expense.id && (
                  <DeleteConfirm
                    question="Ausgabe endgültig löschen?"
                    busy={busy}
                    onCancel={() => setConfirming(null)}
                    onConfirm={() => void remove(expense.id)}
                  />
                )}
              </>
            )}
          </OperationRows>
        )}
      </section>

      {sums.length > 0 && (
        <section className="panel operation-breakdown">
          <h2>Nach Kategorie</h2>
          {sums.map((s) => (
            <div key={s.category} className="breakdown-row">
              <span>{s.category}</span>
              <span className="mono">{formatMoney(s.cents)}</span>
            </div>
          ))}
        </section>
      )}
    </section>
  );
}
