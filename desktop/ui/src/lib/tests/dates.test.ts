// Month keys and German date texts. The test script runs in Europe/Berlin, so local and UTC
// dates differ around midnight.
import { describe, expect, it } from "vitest";
import {
  currentMonthKey,
  formatDate,
  formatTimestamp,
  monthKey,
  monthLabel,
  todayLocal,
  todayUtc,
} from "../dates";

describe("the test's time zone", () => {
  it("is one whose local day differs from UTC around midnight", () => {
    expect(new Date("2026-01-01T23:30:00Z").getDate()).toBe(2);
  });
});

describe("monthLabel", () => {
  it.each([
    ["2026-03", "März 2026"],
    ["2025-12", "Dezember 2025"],
    ["2026-01", "Januar 2026"],
    ["2024-02", "Februar 2024"],
    ["2026-05", "Mai 2026"],
  ])("names %s as %s", (key, label) => {
    expect(monthLabel(key)).toBe(label);
  });

  it("agrees with the German month names of the locale data for a whole year and its turn", () => {
    const long = new Intl.DateTimeFormat("de-DE", { month: "long", year: "numeric" });
    for (const key of ["2025-01", "2025-06", "2025-11", "2025-12", "2026-01", "2026-02"]) {
      const [y, m] = key.split("-").map(Number);
      expect(monthLabel(key)).toBe(long.format(new Date(y, m - 1, 1, 12)));
    }
  });
});

describe("formatDate", () => {
  it.each([
    ["", "Ohne Termin"],
    ["2026-03-07", "07.03.2026"],
    ["2025-12-31", "31.12.2025"],
    ["2026-01-01", "01.01.2026"],
  ])("writes %j as %s", (date, text) => {
    expect(formatDate(date)).toBe(text);
  });
});

describe("formatTimestamp", () => {
  it.each([
    ["", "—"],
    ["2026-03-07T10:00:00+00:00", "07.03.2026"],
    ["2025-12-31T23:30:00.123+00:00", "01.01.2026"],
    ["2026-06-30T22:15:00.123456+00:00", "01.07.2026"],
    ["2026-06-30T22:15:00.123456789+00:00", "01.07.2026"],
    ["2026-03-07", "07.03.2026"],
    ["2026-03-07T01:30:00+02:00", "07.03.2026"],
    ["2026-01-01T00:30:00+00:00", "01.01.2026"],
  ])("writes %j as %s in local time", (text, out) => {
    expect(formatTimestamp(text)).toBe(out);
  });
});

describe("keys and today", () => {
  const lateEvening = new Date("2025-12-31T23:30:00Z");

  it("takes the month key from the first seven characters", () => {
    expect(monthKey("2026-03-07")).toBe("2026-03");
    expect(monthKey("2026-03-07T10:00:00+00:00")).toBe("2026-03");
  });

  it("takes the current month and today's date from the local calendar, the UTC date only where asked", () => {
    expect(currentMonthKey(lateEvening)).toBe("2026-01");
    expect(todayLocal(lateEvening)).toBe("2026-01-01");
    expect(todayUtc(lateEvening)).toBe("2025-12-31");
  });
});
