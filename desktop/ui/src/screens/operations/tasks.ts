// What the tasks screen derives from the task list (open, overdue, shown by filter) and the
// check of its form. Overdue compares due dates with today's local date, as the user sees it.

import "../../lib/zodConfig";
import { z } from "zod";
import type { Task, TaskInput } from "../../types";
import { firstIssue } from "./formRules";
import { dateRule } from "../../lib/dateRule";
import { fitsBytes, tooLongMessage } from "../../lib/textLimits";
import type { FormCheck } from "./expenses";

export type TaskFilter = "open" | "done" | "all";

export const isOpenTask = (task: Task) => task.completedAt === "";

/** Open with a due date before today (a task due today is not overdue yet). */
export function isOverdue(task: Task, today: string): boolean {
  return isOpenTask(task) && task.dueAt !== "" && task.dueAt < today;
}

/** The tasks the filter shows, in data order. */
export function shownTasks(tasks: readonly Task[], filter: TaskFilter): Task[] {
  if (filter === "open") return tasks.filter(isOpenTask);
  if (filter === "done") return tasks.filter((t) => !isOpenTask(t));
  return [...tasks];
}

export interface TaskFigures {
  open: number;
  overdue: number;
  done: number;
}

export function taskFigures(tasks: readonly Task[], today: string): TaskFigures {
  const open = tasks.filter(isOpenTask).length;
  return { open, overdue: tasks.filter((t) => isOverdue(t, today)).length, done: tasks.length - open };
}

/** The form's fields as typed; the article select gives "" for "Kein Artikel". */
export type TaskFormValues = TaskInput;

export const TASK_DUE_MESSAGE = "Bitte ein gültiges Fälligkeitsdatum eingeben.";

// Members in the order in which the form reports the first failure.
const taskRules = z.object({
  title: z
    .string()
    .refine((t) => t.trim() !== "", { error: "Aufgabe fehlt." })
    .refine((t) => fitsBytes(t.trim(), 160), { error: tooLongMessage("Aufgabe", 160) }),
  articleId: z.string(),
  dueAt: dateRule({ invalid: TASK_DUE_MESSAGE }),
  note: z.string().refine((t) => fitsBytes(t.trim(), 1000), { error: tooLongMessage("Notiz", 1000) }),
});

/** The input to send, title and note trimmed, or the message of the first failing rule. */
export function checkTaskForm(values: TaskFormValues): FormCheck<TaskInput> {
  const checked = taskRules.safeParse(values);
  if (!checked.success) return { ok: false, error: firstIssue(checked.error.issues) };
  return {
    ok: true,
    input: {
      title: values.title.trim(),
      articleId: values.articleId,
      dueAt: values.dueAt,
      note: values.note.trim(),
    },
  };
}
