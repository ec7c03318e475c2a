// Every command wrapper sends its command with the argument keys the core fetches, passes the
// error text through unchanged, and answers null only for a cancelled file dialog.
import { afterEach, describe, expect, it } from "vitest";
import { backend } from "../backend";
import { invoke } from "../ipc";

type Call = { cmd: string; args: Record<string, unknown> };

function fakeCore(answer: (cmd: string) => unknown): Call[] {
  const calls: Call[] = [];
  (globalThis as { window?: unknown }).window = {
    __QUORVEL_INVOKE__: (cmd: string, args: Record<string, unknown>) => {
      calls.push({ cmd, args });
      return Promise.resolve(answer(cmd));
    },
  };
  return calls;
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

const input = { any: "record" } as never;

const table: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ["load", () => backend.load(), "load_data", {}],
  ["saveExpense", () => backend.saveExpense(null, input), "save_expense", { id: null, input }],
  ["deleteExpense", () => backend.deleteExpense("e1"), "delete_expense", { id: "e1" }],
  ["saveTask", () => backend.saveTask("t1", input), "save_task", { id: "t1", input }],
  ["completeTask", () => backend.completeTask("t1", true), "complete_task", { id: "t1", completed: true }],
  ["deleteTask", () => backend.deleteTask("t1"), "delete_task", { id: "t1" }],
  ["createArticle", () => backend.createArticle(input), "create_article", { input }],
  ["editArticle", () => backend.editArticle("a1", input), "edit_article", { id: "a1", input }],
  ["changeStatus", () => backend.changeStatus("a1", "Online"), "change_status", { id: "a1", status: "Online" }],
  ["bulkChangeStatus", () => backend.bulkChangeStatus(["a1", "a2"], "Archiviert"), "bulk_change_status", { ids: ["a1", "a2"], status: "Archiviert" }],
  ["recordSale", () => backend.recordSale(input), "record_sale", { input }],
  ["recordShipment", () => backend.recordShipment("s1", "DHL", "123", "2026-03-01"), "record_shipment", { saleId: "s1", carrier: "DHL", tracking: "123", shippedAt: "2026-03-01" }],
  ["recordReturn", () => backend.recordReturn("s1", "kaputt"), "record_return", { saleId: "s1", note: "kaputt" }],
  ["cancelSale", () => backend.cancelSale("s1", ""), "cancel_sale", { saleId: "s1", note: "" }],
  ["updateSettings", () => backend.updateSettings(input), "update_settings", { patch: input }],
  ["saveView", () => backend.saveView(input), "save_view", { view: input }],
  ["deleteView", () => backend.deleteView("v1"), "delete_view", { id: "v1" }],
  ["insertExamples", () => backend.insertExamples(), "insert_examples", {}],
  ["removeExamples", () => backend.removeExamples(), "remove_examples", {}],
  ["discardDraft", () => backend.discardDraft("d1"), "discard_draft", { id: "d1" }],
  ["saveDraft", () => backend.saveDraft("d1"), "save_draft", { id: "d1" }],
  ["exportFile", () => backend.exportFile("csv"), "export_file", { kind: "csv" }],
  ["previewImport", () => backend.previewImport(), "preview_import", {}],
  ["confirmImport", () => backend.confirmImport(), "confirm_import", {}],
  ["dataPath", () => backend.dataPath(), "data_path", {}],
  ["selectBackupFolder", () => backend.selectBackupFolder(), "select_backup_folder", {}],
  ["updaterConfigured", () => backend.updaterConfigured(), "updater_configured", {}],
  ["updateCheckDue", () => backend.updateCheckDue(), "update_check_due", {}],
];

const answersNothing = ["delete_expense", "delete_task", "record_return", "cancel_sale", "insert_examples", "discard_draft"];

describe("backend", () => {
  it("has one wrapper for each of the 28 commands", () => {
    expect(table).toHaveLength(28);
    expect(Object.keys(backend).sort()).toEqual(table.map((row) => row[0]).sort());
  });

  it.each(table)("%s sends its command and arguments", async (_name, run, cmd, args) => {
    const calls = fakeCore(() => "answer");
    await expect(run()).resolves.toBe(answersNothing.includes(cmd) ? undefined : "answer");
    expect(calls).toEqual([{ cmd, args }]);
  });

  it.each(table)("%s completes with no value for a null answer only when the command answers nothing on success", async (_name, run, cmd) => {
    fakeCore(() => null);
    const value = await run();
    if (answersNothing.includes(cmd)) expect(value).toBeUndefined();
    else expect(value).toBeNull();
  });

  it.each([
    ["a text", "Artikel nicht gefunden."],
    ["an Error", new Error("Datenbank gesperrt")],
    ["an object with a message", { message: "invalid args `id` for command `delete_task`" }],
  ])("rejects with the error text itself when the core answers %s", async (_kind, reason) => {
    (globalThis as { window?: unknown }).window = { __QUORVEL_INVOKE__: () => Promise.reject(reason) };
    const expected = typeof reason === "string" ? reason : (reason as { message: string }).message;
    await expect(backend.deleteTask("t1")).rejects.toBe(expected);
  });

  it("posts {cmd, args} to the shell's message handler when nothing is injected", async () => {
    const posted: unknown[] = [];
    (globalThis as { window?: unknown }).window = {
      webkit: { messageHandlers: { quorvel: { postMessage: (m: unknown) => (posted.push(m), Promise.resolve("7")) } } },
    };
    await expect(invoke("remove_examples")).resolves.toBe(7);
    expect(posted).toEqual([{ cmd: "remove_examples", args: {} }]);
  });
});
