// Days and months as the user reads them, in a zone east of UTC (Europe/Berlin) and one west of
// it (America/Los_Angeles); the test script runs this file in both. The instants are chosen so
// that in each zone the local calendar has turned while UTC's has not, or the other way round.
import { afterEach, describe, expect, it, vi } from "vitest";
import { currentMonthKey, formatDate, formatTimestamp, monthLabel, todayUtc } from "../dates";
import { BERLIN_FIRST_AT_0030, LOS_ANGELES_EVENING } from "../../tests/instants";

afterEach(() => {
  vi.useRealTimers();
});

describe("the zone this file runs in", () => {
  it("has a local calendar that differs from UTC's at one of the instants", () => {
    const turned = [BERLIN_FIRST_AT_0030, LOS_ANGELES_EVENING].some(
      (instant) => instant.getDate() !== instant.getUTCDate(),
    );
    expect(turned).toBe(true);
  });
});

describe("a bare calendar date", () => {
  it.each([
    ["2026-03-01", "01.03.2026"],
    ["2026-01-01", "01.01.2026"],
    ["2025-12-31", "31.12.2025"],
    ["2026-10-25", "25.10.2026"],
  ])("%s is that very day through either formatter", (date, text) => {
    expect(formatDate(date)).toBe(text);
    expect(formatTimestamp(date)).toBe(text);
  });
});

describe("the current month and its label", () => {
  it.each([
    { at: BERLIN_FIRST_AT_0030, key: "2026-03", label: "März 2026", day: "2026-03-31" },
    { at: LOS_ANGELES_EVENING, key: "2026-04", label: "April 2026", day: "2026-04-01" },
  ])("at $at the UTC month $key is labelled $label", ({ at, key, label, day }) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(at);
    expect(currentMonthKey()).toBe(key);
    expect(monthLabel(currentMonthKey())).toBe(label);
    expect(todayUtc()).toBe(day);
  });

  it.each([
    ["2026-01", "Januar 2026"],
    ["2025-12", "Dezember 2025"],
    ["2026-13", "2026-13"],
    ["2026-1", "2026-1"],
  ])("%s reads as %s", (key, label) => {
    expect(monthLabel(key)).toBe(label);
  });
});
