// @vitest-environment jsdom
// The update flow's states with a fake facility: the automatic check (not due, failing, finding
// something), the manual check and its messages, and the installation with its progress.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { mount, type Mounted } from "../../components/tests/dom";
import { useUpdateFlow, type UpdateFlow } from "../useUpdateFlow";
import type { DownloadEvent, FoundUpdate, UpdateFacility } from "../facility";

const found: FoundUpdate = { version: "0.3.0", currentVersion: "0.2.1", body: "Schnellere Suche" };

let flow: UpdateFlow;
let notices: string[];
let errorsCleared: number;
let mounted: Mounted | null = null;

function Harness({ facility }: { facility: UpdateFacility }) {
  flow = useUpdateFlow(
    (text) => notices.push(text),
    () => errorsCleared++,
    facility,
  );
  return null;
}

function core(due: boolean | "fails") {
  window.__QUORVEL_INVOKE__ = async (cmd) => {
    if (cmd === "updater_configured") return true;
    if (cmd === "update_check_due") {
      if (due === "fails") throw "Datenbank gesperrt";
      return due;
    }
    throw `Command ${cmd} not found`;
  };
}

function start(facility: Partial<UpdateFacility>, due: boolean | "fails" = true) {
  notices = [];
  errorsCleared = 0;
  core(due);
  const full: UpdateFacility = {
    check: vi.fn(async () => null),
    downloadAndInstall: vi.fn(async () => undefined),
    ...facility,
  };
  mounted = mount(<Harness facility={full} />);
  return full;
}

const check = (manual: boolean) => act(async () => flow.checkForUpdate(manual));

afterEach(() => {
  mounted?.unmount();
  mounted = null;
  delete window.__QUORVEL_INVOKE__;
  document.body.innerHTML = "";
});

describe("the automatic check", () => {
  it("asks the facility nothing when no check is due today", async () => {
    const facility = start({}, false);
    await check(false);
    expect(facility.check).not.toHaveBeenCalled();
    expect(flow.updateStatus).toBe("idle");
    expect(flow.lastUpdateCheck).toBeNull();
  });

  it.each([
    ["the facility fails", { check: async () => Promise.reject("Command update_check not found") }, true],
    ["the due test fails", {}, "fails"],
  ] as const)("stays silent and idle when %s", async (_name, facility, due) => {
    start(facility, due);
    await check(false);
    expect(flow.updateStatus).toBe("idle");
    expect(flow.updateError).toBe("");
    expect(flow.lastUpdateCheck).toBeNull();
    expect(notices).toEqual([]);
  });

  it("passes the ten-second time-out and keeps what it found, without a notice", async () => {
    const facility = start({ check: vi.fn(async () => found) });
    await check(false);
    expect(facility.check).toHaveBeenCalledWith(10_000);
    expect(flow.update).toEqual(found);
    expect(flow.updateStatus).toBe("available");
    expect(flow.lastUpdateCheck).toBeInstanceOf(Date);
    expect(notices).toEqual([]);
  });

  it("says nothing when nothing newer is published", async () => {
    start({});
    await check(false);
    expect(flow.updateStatus).toBe("current");
    expect(notices).toEqual([]);
  });
});

describe("the manual check", () => {
  it("runs even when no automatic check is due and says the program is current", async () => {
    const facility = start({}, false);
    await check(true);
    expect(facility.check).toHaveBeenCalledTimes(1);
    expect(flow.updateStatus).toBe("current");
    expect(flow.lastUpdateCheck).toBeInstanceOf(Date);
    expect(notices).toEqual(["Quorvel ist aktuell."]);
  });

  it("shows checking while it waits", async () => {
    let answer: (value: FoundUpdate | null) => void = () => undefined;
    const reply = new Promise<FoundUpdate | null>((resolve) => (answer = resolve));
    start({ check: () => reply });
    let pending!: Promise<void>;
    act(() => {
      pending = flow.checkForUpdate(true);
    });
    expect(flow.updateStatus).toBe("checking");
    await act(async () => {
      answer(found);
      await pending;
    });
    expect(flow.updateStatus).toBe("available");
    expect(notices).toEqual([]);
  });

  it("reports a failure and keeps an update found before", async () => {
    let calls = 0;
    start({ check: async () => (calls++ === 0 ? found : Promise.reject("Zeitüberschreitung")) });
    await check(true);
    const firstCheck = flow.lastUpdateCheck;
    await check(true);
    expect(flow.updateStatus).toBe("error");
    expect(flow.updateError).toBe(
      "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.",
    );
    expect(flow.update).toEqual(found);
    expect(flow.lastUpdateCheck).toBe(firstCheck);
  });

  it("clears an earlier error when it starts", async () => {
    let calls = 0;
    start({ check: async () => (calls++ === 0 ? Promise.reject("weg") : null) });
    await check(true);
    expect(flow.updateError).not.toBe("");
    await check(true);
    expect(flow.updateError).toBe("");
    expect(flow.updateStatus).toBe("current");
  });
});

describe("the installation", () => {
  it("does nothing before an update has been found", async () => {
    const facility = start({});
    await act(async () => flow.installUpdate());
    expect(facility.downloadAndInstall).not.toHaveBeenCalled();
    expect(flow.updateStatus).toBe("idle");
  });

  it("shows the progress of each event, clears the frame's error and announces the restart", async () => {
    const seen: (number | null)[] = [];
    let emit: (event: DownloadEvent) => void = () => undefined;
    let finish: () => void = () => undefined;
    const facility = start({
      check: async () => found,
      downloadAndInstall: vi.fn(
        (_update, onEvent) =>
          new Promise<void>((resolve) => {
            emit = onEvent;
            finish = resolve;
          }),
      ),
    });
    await check(false);
    let pending!: Promise<void>;
    act(() => {
      pending = flow.installUpdate();
    });
    expect(flow.updateStatus).toBe("installing");
    expect(errorsCleared).toBe(1);
    seen.push(flow.updateProgress);
    for (const event of [
      { event: "Started", contentLength: 200 },
      { event: "Progress", chunkLength: 50 },
      { event: "Progress", chunkLength: 250 },
      { event: "Finished" },
    ] as DownloadEvent[]) {
      act(() => emit(event));
      seen.push(flow.updateProgress);
    }
    expect(seen).toEqual([null, 0, 25, 100, 100]);

    // A second press while it runs starts nothing.
    await act(async () => flow.installUpdate());
    expect(facility.downloadAndInstall).toHaveBeenCalledTimes(1);

    await act(async () => {
      finish();
      await pending;
    });
    expect(notices).toEqual(["Quorvel wird auf Version 0.3.0 aktualisiert."]);
    expect(flow.updateStatus).toBe("installing");
  });

  it.each<[string, () => Promise<FoundUpdate | null>]>([
    ["finds the update again", async () => found],
    ["finds nothing", async () => null],
    ["fails", async () => Promise.reject("Zeitüberschreitung")],
  ])("keeps installing when a manual check pressed before it ends while it runs and %s", async (_name, answer) => {
    let calls = 0;
    let reply: (value: FoundUpdate | null) => void = () => undefined;
    let fail: (reason: unknown) => void = () => undefined;
    const facility = start({
      check: () =>
        calls++ === 0
          ? Promise.resolve(found)
          : new Promise<FoundUpdate | null>((resolve, reject) => {
              reply = resolve;
              fail = reject;
            }),
      downloadAndInstall: vi.fn(() => new Promise<void>(() => undefined)),
    });
    await check(false);
    let checking!: Promise<void>;
    act(() => {
      checking = flow.checkForUpdate(true);
    });
    await act(async () => {
      void flow.installUpdate();
    });
    await act(async () => {
      await answer().then(reply, fail);
      await checking;
    });
    expect([flow.updateStatus, flow.update, flow.updateError, notices]).toEqual(["installing", found, "", []]);
    // The buttons stay disabled, and a second press starts nothing.
    await act(async () => flow.installUpdate());
    expect(facility.downloadAndInstall).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      "a download that failed",
      "Download fehlgeschlagen: Timeout was reached",
      "Das Update konnte nicht installiert werden. Prüfe deine Verbindung und versuche es erneut.",
    ],
    [
      "a package the shell refused to trust",
      "Das Update wurde abgelehnt: Das Paket ist für Version 0.2.0 signiert, angeboten wird es als Version 0.3.0.",
      "Das Update wurde abgelehnt: Das Paket ist für Version 0.2.0 signiert, angeboten wird es als Version 0.3.0.",
    ],
    [
      "a refusal arriving as an Error",
      new Error("Das Update wurde abgelehnt: Die Signatur passt nicht zum Paket."),
      "Das Update wurde abgelehnt: Die Signatur passt nicht zum Paket.",
    ],
  ] as const)(
    "goes back to available with its message after %s, and may be tried again",
    async (_name, reason, message) => {
      let attempts = 0;
      start({
        check: async () => found,
        downloadAndInstall: async () => {
          attempts++;
          throw reason;
        },
      });
      await check(false);
      await act(async () => flow.installUpdate());
      expect(flow.updateStatus).toBe("available");
      expect(flow.updateError).toBe(message);
      expect(flow.update).toEqual(found);
      await act(async () => flow.installUpdate());
      expect(attempts).toBe(2);
      expect(notices).toEqual([]);
    },
  );
});
