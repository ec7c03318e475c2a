// The channel's contract: the shell's handler answers JSON text that the page parses once; the
// injected test transport answers the result itself; every failure rejects with its text alone.
import { afterEach, describe, expect, it } from "vitest";
import { invoke } from "../ipc";

function shellAnswering(answer: () => Promise<unknown>): unknown[] {
  const posted: unknown[] = [];
  (globalThis as { window?: unknown }).window = {
    webkit: { messageHandlers: { quorvel: { postMessage: (m: unknown) => (posted.push(m), answer()) } } },
  };
  return posted;
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe("invoke through the shell's handler", () => {
  it.each([
    ["an object", '{"articles":[{"id":"a1","title":"Jacke \\"blau\\""}],"sales":[]}', { articles: [{ id: "a1", title: 'Jacke "blau"' }], sales: [] }],
    ["null", "null", null],
    ["a text", '"/daten/kontavista.db"', "/daten/kontavista.db"],
    ["a count", "12", 12],
    ["a truth value", "true", true],
  ])("resolves with the parsed value when the answer text is %s", async (_kind, text, value) => {
    const posted = shellAnswering(() => Promise.resolve(text));
    await expect(invoke("load_data")).resolves.toEqual(value);
    expect(posted).toEqual([{ cmd: "load_data", args: {} }]);
  });

  it("parses a text answer only once: a JSON text inside stays a text", async () => {
    shellAnswering(() => Promise.resolve(JSON.stringify('{"a":1}')));
    await expect(invoke("data_path")).resolves.toBe('{"a":1}');
  });

  it.each([
    ["an Error", new Error("Datenbank gesperrt"), "Datenbank gesperrt"],
    ["a text", "Command no_such_command not found", "Command no_such_command not found"],
  ])("rejects with the error text when the shell rejects with %s", async (_kind, reason, text) => {
    shellAnswering(() => Promise.reject(reason));
    await expect(invoke("delete_task", { id: "t1" })).rejects.toBe(text);
  });

  it("rejects with a text when the answer is no JSON", async () => {
    shellAnswering(() => Promise.resolve("{kaputt"));
    await expect(invoke("load_data")).rejects.toEqual(expect.any(String));
  });
});

describe("invoke through an injected transport", () => {
  it("resolves with the transport's value as it is, a text included", async () => {
    (globalThis as { window?: unknown }).window = { __QUORVEL_INVOKE__: () => Promise.resolve('{"a":1}') };
    await expect(invoke("data_path")).resolves.toBe('{"a":1}');
  });

  it("is preferred over the shell's handler", async () => {
    const posted = shellAnswering(() => Promise.resolve("1"));
    ((globalThis as unknown as { window: Record<string, unknown> }).window).__QUORVEL_INVOKE__ = () => Promise.resolve(2);
    await expect(invoke("remove_examples")).resolves.toBe(2);
    expect(posted).toEqual([]);
  });
});

it("rejects with the German text when there is no channel at all", async () => {
  (globalThis as { window?: unknown }).window = {};
  await expect(invoke("load_data")).rejects.toBe("Keine Verbindung zur App.");
});
