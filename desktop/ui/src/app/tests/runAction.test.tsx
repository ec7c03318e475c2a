// @vitest-environment jsdom
// runAction: busy while it runs, the core's text in the banner on failure, a reload and the
// notice on success (also for commands that answer null), nothing at all for a cancelled dialog.
import { afterEach, describe, expect, it } from "vitest";
import { act } from "react";
import { backend } from "../../backend";
import { useFrameData, type RunAction } from "../useFrameData";
import { mount } from "../../components/tests/dom";

type Answer = { ok: unknown } | { err: string };

let frame: ReturnType<typeof useFrameData>;
function Harness() {
  frame = useFrameData();
  return null;
}

function fakeCore(answers: Record<string, Answer[]>): string[] {
  const calls: string[] = [];
  window.__QUORVEL_INVOKE__ = async (cmd) => {
    calls.push(cmd);
    const answer = answers[cmd]?.shift();
    if (!answer) throw `unexpected ${cmd}`;
    if ("err" in answer) throw answer.err;
    return answer.ok;
  };
  return calls;
}

const loaded = { articles: [], sales: [], history: [], expenses: [], tasks: [], settings: {}, drafts: [] };

async function run(action: Parameters<RunAction>[0], text: string): Promise<boolean> {
  let result = false;
  await act(async () => {
    result = await frame.runAction(action, text);
  });
  return result;
}

afterEach(() => {
  delete window.__QUORVEL_INVOKE__;
  document.body.innerHTML = "";
});

describe("runAction", () => {
  it.each([
    ["a command with a record", () => backend.saveTask(null, {} as never), { ok: { id: "t" } }],
    ["a command that answers null", () => backend.deleteTask("t"), { ok: null }],
    ["a file dialog with a path", () => backend.exportFile("json"), { ok: "/tmp/x.json" }],
  ])("completes %s: reloads and shows the notice", async (_name, action, answer) => {
    const calls = fakeCore({
      save_task: [answer],
      delete_task: [answer],
      export_file: [answer],
      load_data: [{ ok: loaded }],
    });
    mount(<Harness />);
    expect(await run(action, "Erledigt.")).toBe(true);
    expect(calls.at(-1)).toBe("load_data");
    expect(frame.notice).toBe("Erledigt.");
    expect(frame.error).toBe("");
    expect(frame.data).toEqual(loaded);
    expect(frame.busy).toBe(false);
  });

  it("treats a cancelled file dialog as nothing: no reload, no notice, no error", async () => {
    const calls = fakeCore({ preview_import: [{ ok: null }] });
    mount(<Harness />);
    expect(await run(() => backend.previewImport(), "Gelesen.")).toBe(false);
    expect(calls).toEqual(["preview_import"]);
    expect(frame.notice).toBe("");
    expect(frame.error).toBe("");
  });

  it("shows the core's error text unchanged and keeps the old notice", async () => {
    fakeCore({ delete_task: [{ ok: null }, { err: "Aufgabe nicht gefunden." }], load_data: [{ ok: loaded }] });
    mount(<Harness />);
    await run(() => backend.deleteTask("t"), "Aufgabe gelöscht.");
    expect(await run(() => backend.deleteTask("t"), "Aufgabe gelöscht.")).toBe(false);
    expect(frame.error).toBe("Aufgabe nicht gefunden.");
    expect(frame.notice).toBe("Aufgabe gelöscht.");
    expect(frame.busy).toBe(false);
  });

  it("keeps the old data and shows both the notice and the error when the reload fails", async () => {
    fakeCore({
      load_data: [{ ok: loaded }, { err: "Datenbank gesperrt" }],
      cancel_sale: [{ ok: null }],
    });
    mount(<Harness />);
    await act(async () => frame.reloadData());
    expect(await run(() => backend.cancelSale("s", ""), "Verkauf storniert.")).toBe(true);
    expect(frame.data).toEqual(loaded);
    expect(frame.notice).toBe("Verkauf storniert.");
    expect(frame.error).toBe("Datenbank gesperrt");
  });

  it("is busy exactly while the action runs and clears an earlier error when it starts", async () => {
    let finish: (value: unknown) => void = () => {};
    window.__QUORVEL_INVOKE__ = (cmd) =>
      cmd === "load_data" ? Promise.resolve(loaded) : new Promise((resolve) => (finish = resolve));
    mount(<Harness />);
    act(() => frame.setError("alt"));
    let pending: Promise<boolean> = Promise.resolve(false);
    act(() => {
      pending = frame.runAction(() => backend.removeExamples(), "Beispieldaten entfernt.");
    });
    expect(frame.busy).toBe(true);
    expect(frame.error).toBe("");
    await act(async () => {
      finish(3);
      await pending;
    });
    expect(frame.busy).toBe(false);
  });
});
