// The user's tasks: three figures, an inline form, and the list "Arbeitsliste" with a filter,
// done and reopen toggles, overdue marks (against today's local date) and a link to the task's
// article. Every change goes through the frame's action wrapper; the form, the filter and an
// open confirmation live only while the page is shown.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useForm } from "react-hook-form";
import { Check, Plus, Undo2 } from "lucide-react";
import type { LoadDataResult, Task } from "../types";
import type { RunAction } from "../app/useFrameData";
import { backend } from "../backend";
import { articlesById } from "../lib/bookIndex";
import { EmptyState } from "../components/EmptyState";
import { PageHeading } from "../components/PageHeading";
import { formatDate } from "../lib/dates";
import { useToday } from "../app/today";
import { checkTaskForm, isOpenTask, isOverdue, shownTasks, taskFigures, type TaskFilter, type TaskFormValues } from "./operations/tasks";
import { DeleteConfirm, Figure, RowActions } from "./operations/RowActions";
import { OperationRows } from "./operations/OperationRows";
import "../styles/operations.css";
import { FormEnd } from "./operations/FormEnd";
import { useFormError } from "./operations/useFormError";
import { dateFieldText } from "../lib/dateInputs";
import { focusLostOrIn, moveFocus } from "../lib/focus";
import { useFormOpener } from "./operations/useFormOpener";

export interface TasksPageProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
  openArticle: (articleId: string) => void;
}

const emptyForm = (): TaskFormValues => ({ title: "", articleId: "", dueAt: "", note: "" });
const toggleKey = (id: string) => `task-toggle-${id}`;

export function TasksPage({ data, action, busy, openArticle }: TasksPageProps) {
  const [editing, setEditing] = useState<Task | null>(null);
  const [open, setOpen] = useState(false);
  // Each opening mounts the form afresh, so its fields take the values just set and the title gets the focus.
  const [formKey, setFormKey] = useState(0);
  const [filter, setFilter] = useState<TaskFilter>("open");
  const [confirming, setConfirming] = useState<string | null>(null);
  const { register, handleSubmit, reset, watch } = useForm<TaskFormValues>({ defaultValues: emptyForm() });
  // The due date is optional, so its empty value alone cannot tell a field left empty from one
  // whose text names no day; the rules judge the field by what was typed.
  const dueInput = useRef<HTMLInputElement | null>(null);
  const check = useCallback(
    (values: TaskFormValues) => checkTaskForm({ ...values, dueAt: dateFieldText(dueInput.current, values.dueAt) }),
    [],
  );
  const [formError, setFormError] = useFormError(watch, check);
  const { ref: dueRef, ...dueField } = register("dueAt");

  // The frame's day: a task due today is marked overdue once midnight has passed.
  const today = useToday();
  // Worked out once per data answer (and day and filter); the form's typing and the busy flag only redraw.
  const figures = useMemo(() => taskFigures(data.tasks, today), [data.tasks, today]);
  const shown = useMemo(() => shownTasks(data.tasks, filter), [data.tasks, filter]);
  const articles = articlesById(data.articles);
  // One option per article: made once per data answer, so typing in the form does not redraw them.
  const articleOptions = useMemo(
    () =>
      data.articles.map((a) => (
        <option key={a.id} value={a.id}>
          {a.name}
        </option>
      )),
    [data.articles],
  );

  const { formRef, remember, giveBack } = useFormOpener(formKey);

  const resetForm = () => {
    reset(emptyForm());
    setEditing(null);
    setOpen(false);
    setFormError("");
    giveBack();
  };
  const openForm = (task: Task | null) => {
    // An article removed meanwhile keeps its id here, so that saving tells the user it is gone.
    reset(task ? { title: task.title, articleId: task.articleId, dueAt: task.dueAt, note: task.note } : emptyForm());
    setEditing(task);
    setFormError("");
    setOpen(true);
    setFormKey((k) => k + 1);
    remember();
  };

  const save = async (values: TaskFormValues) => {
    const checked = check(values);
    if (!checked.ok) {
      setFormError(checked.error);
      return;
    }
    const done = editing
      ? await action(() => backend.saveTask(editing.id, checked.input), "Aufgabe aktualisiert.")
      : await action(() => backend.saveTask(null, checked.input), "Aufgabe erstellt.");
    if (done) resetForm();
  };

  // A task ticked off leaves the list "Offen" with its toggle: the focus moves on to the toggle
  // now in its place (the next task, or the last one), else to the filter. The list draws only the
  // rows near the window, so the task to land on is named first, which keeps its row drawn.
  const listRef = useRef<HTMLElement>(null);
  const [leftAt, setLeftAt] = useState<{ id: string; index: number } | null>(null);
  const [landing, setLanding] = useState<string | null>(null);
  const toggle = async (task: Task, index: number) => {
    const done = await (isOpenTask(task)
      ? action(() => backend.completeTask(task.id, true), "Aufgabe erledigt.")
      : action(() => backend.completeTask(task.id, false), "Aufgabe wieder geöffnet."));
    if (done) setLeftAt({ id: task.id, index });
  };
  useEffect(() => {
    if (!leftAt) return;
    setLeftAt(null);
    // A task still listed keeps its own toggle; the frame gives the focus back to it.
    if (!focusLostOrIn() || shown.some((t) => t.id === leftAt.id)) return;
    const next = shown[Math.min(leftAt.index, shown.length - 1)];
    if (next) setLanding(next.id);
    else moveFocus(listRef.current?.querySelector<HTMLElement>("select"));
  }, [leftAt, shown]);
  useLayoutEffect(() => {
    if (!landing) return;
    setLanding(null);
    if (!focusLostOrIn()) return;
    const toggleEl = listRef.current?.querySelector<HTMLElement>(`[data-focus-key="${CSS.escape(toggleKey(landing))}"]`);
    moveFocus(toggleEl ?? listRef.current?.querySelector<HTMLElement>("select"));
  }, [landing]);

  const remove = async (id: string) => {
    if (await action(() => backend.deleteTask(id), "Aufgabe gelöscht.")) setConfirming(null);
  };

  return (
    <section className="page operations-page">
      <PageHeading
        eyebrow="NÄCHSTE SCHRITTE"
        title="Aufgaben"
        subtitle="Plane Inserate, Versand und Nachbereitung mit Terminen und Artikelbezug."
      >
        <button type="button" className="button button-primary" onClick={() => openForm(null)}>
          <Plus size={16} aria-hidden="true" /> Aufgabe erstellen
        </button>
      </PageHeading>

      <div className="metric-grid operations-metrics">
        <Figure primary label="Offen" value={String(figures.open)} note="Deine nächsten Schritte" />
        <Figure label="Überfällig" value={String(figures.overdue)} note="Termin bereits verstrichen" />
        <Figure label="Erledigt" value={String(figures.done)} note="Dokumentierte Aufgaben" />
      </div>

      {open && (
        <form ref={formRef} key={formKey} className="panel operation-form" noValidate onSubmit={handleSubmit(save)}>
          <div className="operation-form-head">
            <h2>{editing ? "Aufgabe bearbeiten" : "Neue Aufgabe"}</h2>
            <button type="button" className="text-button" onClick={resetForm}>
              Schließen
            </button>
          </div>
          <div className="form-grid">
            <div className="field field-wide">
              <label htmlFor="task-title">Was ist zu tun?</label>
              <input
                id="task-title"
                type="text"
                maxLength={160}
                placeholder="z. B. Paket versenden"
                {...register("title")}
              />
            </div>
            <div className="field">
              <label htmlFor="task-article">Artikel</label>
              <select id="task-article" {...register("articleId")}>
                <option value="">Kein Artikel</option>
                {articleOptions}
              </select>
            </div>
            <div className="field">
              <label htmlFor="task-due">Fällig am</label>
              <input
                id="task-due"
                type="date"
                {...dueField}
                ref={(element) => {
                  dueRef(element);
                  dueInput.current = element;
                }}
              />
            </div>
            <div className="field field-wide">
              <label htmlFor="task-note">Notiz</label>
              <textarea id="task-note" rows={2} maxLength={1000} placeholder="Optional" {...register("note")} />
            </div>
          </div>
          <FormEnd error={formError} busy={busy} onCancel={resetForm} />
        </form>
      )}

      <section ref={listRef} className="panel operation-list">
        <div className="operation-list-head">
          <div>
            <h2>Arbeitsliste</h2>
            <p className="panel-subtitle">Erledigte Aufgaben bleiben im Verlauf.</p>
          </div>
          <label className="month-picker">
            <span className="filter-label">Anzeigen </span>
            <select value={filter} onChange={(e) => setFilter(e.target.value as TaskFilter)}>
              <option value="open">Offen</option>
              <option value="done">Erledigt</option>
              <option value="all">Alle</option>
            </select>
          </label>
        </div>
        {shown.length === 0 ? (
          <EmptyState
            title={filter === "open" ? "Alles erledigt" : "Keine Aufgaben"}
            body="Neue Aufgaben kannst du mit einem Artikel und Termin verbinden."
          />
        ) : (
          <OperationRows
            items={shown}
            label="Arbeitsliste"
            keep={[editing?.id ?? null, confirming, landing]}
            rowClass={(task) => (isOpenTask(task) ? "operation-row" : "operation-row operation-done")}
          >
            {(task, index) => {
              const done = !isOpenTask(task);
              const articleName = task.articleId !== "" ? articles.get(task.articleId)?.name : undefined;
              return (
                <>
                  <button
                    type="button"
                    className="operation-toggle"
                    aria-label={done ? "Wieder öffnen" : "Als erledigt markieren"}
                    data-focus-key={toggleKey(task.id)}
                    disabled={busy}
                    onClick={() => void toggle(task, index)}
                  >
                    {done ? <Undo2 size={15} aria-hidden="true" /> : <Check size={15} aria-hidden="true" />}
                  </button>
                  <div className="operation-text">
                    <strong>{task.title}</strong>
                    <small>
                      {task.dueAt !== "" ? `Fällig ${formatDate(task.dueAt)}` : "Ohne Termin"}
                      {articleName !== undefined && ` · ${articleName}`}
                      {task.note !== "" && ` · ${task.note}`}
                    </small>
                  </div>
                  {articleName !== undefined && (
                    <button
                      type="button"
                      className="text-button operation-article"
                      onClick={() => openArticle(task.articleId)}
                    >
                      Artikel öffnen
                    </button>
                  )}
                  {isOverdue(task, today) && <span className="operation-overdue">Überfällig</span>}
                  <RowActions
                    title={task.title}
                    focusKey={`task-${task.id}`}
                    onEdit={() => openForm(task)}
                    onDelete={() => setConfirming(task.id)}
                  />
                  {confirming === task.id && (
                    <DeleteConfirm
                      question="Aufgabe endgültig löschen?"
                      busy={busy}
                      onCancel={() => setConfirming(null)}
                      onConfirm={() => void remove(task.id)}
                    />
                  )}
                </>
              );
            }}
          </OperationRows>
        )}
      </section>
    </section>
  );
}
