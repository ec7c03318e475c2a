// @vitest-environment jsdom
// The task form keeps the id of an article removed meanwhile, so that the store can refuse it;
// its error line follows the edits after a refused submit and goes once the cause is corrected.
import { afterEach, describe, expect, it } from "vitest";
import { act } from "react";
import { TasksPage } from "../TasksPage";
import { mount } from "../../components/tests/dom";
import type { LoadDataResult, Task } from "../../types";

const task: Task = {
  id: "t1",
  title: "Paket versenden",
  articleId: "gone",
  dueAt: "",
  note: "",
  completedAt: "",
  createdAt: "2025-01-01T00:00:00+00:00",
};
const data = {
  articles: [],
  sales: [],
  history: [],
  expenses: [],
  tasks: [task],
  settings: {},
  drafts: [],
} as unknown as LoadDataResult;

function button(name: string): HTMLButtonElement {
  const found = [...document.querySelectorAll("button")].find(
    (b) => b.getAttribute("aria-label") === name || b.textContent?.trim() === name,
  );
  if (!found) throw new Error(`no button ${name}`);
  return found;
}
async function click(name: string) {
  await act(async () => button(name).click());
}
function type(id: string, value: string) {
  const input = document.getElementById(id) as HTMLInputElement;
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

afterEach(() => {
  delete window.__QUORVEL_INVOKE__;
  document.body.innerHTML = "";
});

describe("TasksPage form", () => {
  it("sends the id of a removed article unchanged, the corrected title having taken the error line away", async () => {
    const sent: unknown[] = [];
    window.__QUORVEL_INVOKE__ = async (cmd, args) => {
      sent.push({ cmd, args });
      throw "Artikel nicht gefunden";
    };
    const action = async (run: () => Promise<unknown>) => {
      try {
        await run();
        return true;
      } catch {
        return false;
      }
    };
    mount(<TasksPage data={data} action={action} busy={false} openArticle={() => {}} />);
    expect(document.body.textContent).not.toContain("Artikel öffnen");

    await click("Paket versenden bearbeiten");
    type("task-title", " ");
    await click("Speichern");
    expect(document.querySelector(".field-error")?.textContent).toBe("Aufgabe fehlt.");
    expect(sent).toEqual([]);

    type("task-title", "Paket versenden ");
    expect(document.querySelector(".field-error")).toBeNull();
    await click("Speichern");
    expect(sent).toEqual([
      { cmd: "save_task", args: { id: "t1", input: { title: "Paket versenden", articleId: "gone", dueAt: "", note: "" } } },
    ]);
    expect(document.querySelector("form.operation-form")).not.toBeNull();
    expect(document.querySelector(".field-error")).toBeNull();
  });

  it("refuses a title of umlauts beyond the core's bytes with its message, which goes when the title fits", async () => {
    const sent: unknown[] = [];
    window.__QUORVEL_INVOKE__ = async (cmd, args) => {
      sent.push({ cmd, args });
      return null;
    };
    mount(<TasksPage data={data} action={async () => false} busy={false} openArticle={() => {}} />);
    await click("Aufgabe erstellen");
    type("task-title", "ä".repeat(81));
    await click("Speichern");
    expect(document.querySelector(".field-error")?.textContent).toBe(
      "Aufgabe ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt).",
    );
    type("task-title", " ");
    expect(document.querySelector(".field-error")?.textContent).toBe("Aufgabe fehlt.");
    type("task-title", "ä".repeat(80));
    expect(document.querySelector(".field-error")).toBeNull();
    expect(sent).toEqual([]);
  });
});
