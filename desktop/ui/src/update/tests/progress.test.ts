// Byte counting of an update download and the status text of the settings line.
import { describe, expect, it } from "vitest";
import type { DownloadEvent } from "../facility";
import { countDownload, noDownload } from "../progress";
import { checkTimeText, updateStatusText } from "../statusLine";

const run = (events: DownloadEvent[]) => {
  const shown: (number | null)[] = [];
  let count = noDownload;
  for (const event of events) {
    count = countDownload(count, event);
    shown.push(count.progress);
  }
  return shown;
};

describe("countDownload", () => {
  it.each<[string, DownloadEvent[], (number | null)[]]>([
    [
      "counts chunks against the announced total and rounds to whole percent",
      [{ event: "Started", contentLength: 300 }, { event: "Progress", chunkLength: 100 }, { event: "Progress", chunkLength: 101 }, { event: "Finished" }],
      [0, 33, 67, 100],
    ],
    [
      "never shows more than 100 when the chunks exceed the total",
      [{ event: "Started", contentLength: 100 }, { event: "Progress", chunkLength: 80 }, { event: "Progress", chunkLength: 80 }],
      [0, 80, 100],
    ],
    [
      "stays unknown without a total until the download finishes",
      [{ event: "Started" }, { event: "Progress", chunkLength: 500 }, { event: "Finished" }],
      [null, null, 100],
    ],
    [
      "treats a total of zero as unknown",
      [{ event: "Started", contentLength: 0 }, { event: "Progress", chunkLength: 10 }],
      [null, null],
    ],
    [
      "starts counting again at a second start",
      [{ event: "Started", contentLength: 10 }, { event: "Progress", chunkLength: 9 }, { event: "Started", contentLength: 20 }, { event: "Progress", chunkLength: 5 }],
      [0, 90, 0, 25],
    ],
  ])("%s", (_name, events, expected) => {
    expect(run(events)).toEqual(expected);
  });
});

describe("updateStatusText", () => {
  const found = { version: "0.3.0", currentVersion: "0.2.1", body: "" };
  const at = new Date(2026, 2, 4, 9, 5);
  it.each([
    ["checking", null, "", null, "Suche nach einer signierten neuen Version …"],
    ["checking", found, "", at, "Suche nach einer signierten neuen Version …"],
    ["available", found, "", at, "Version 0.3.0 ist verfügbar. Zuletzt geprüft: 09:05 Uhr."],
    ["error", found, "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.", at,
      "Version 0.3.0 ist verfügbar. Zuletzt geprüft: 09:05 Uhr."],
    ["installing", found, "", at, "Version 0.3.0 ist verfügbar. Zuletzt geprüft: 09:05 Uhr."],
    ["current", null, "", at, "Quorvel ist aktuell. Zuletzt geprüft: 09:05 Uhr."],
    ["error", null, "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.", null,
      "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen."],
    ["idle", null, "", null, "Signierte Updates werden nur bei konfiguriertem Endpunkt gesucht."],
  ] as const)("for %s (update %j) reads as expected", (status, update, error, last, expected) => {
    expect(updateStatusText(status, update, error, last)).toBe(expected);
  });

  it("writes the check time as two-digit hour and minute", () => {
    expect(checkTimeText(new Date(2026, 0, 1, 7, 3))).toBe("07:03");
    expect(checkTimeText(new Date(2026, 0, 1, 23, 59))).toBe("23:59");
  });
});
