// Days and months as the user reads them, in a zone east of UTC (Europe/Berlin) and one west of
// it (America/Los_Angeles); the test script runs this file in both. The instants are chosen so
// that in each zone the local calendar has turned while UTC's has not, or the other way round.
import { afterEach, describe, expect, it, vi } from "vitest";
import { currentMonthKey, formatDate, formatTimestamp, monthLabel, todayLocal, todayUtc } from "../dates";
import { BERLIN_FIRST_AT_0030, LOS_ANGELES_EVENING, testZone } from "../../tests/instants";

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
  // What the user of each zone reads at each instant: Berlin has reached 1 April at both, Los
  // Angeles is still on 31 March at both; UTC's day differs from one of them at each.
  it.each([
    {
      at: BERLIN_FIRST_AT_0030,
      utcDay: "2026-03-31",
      local: {
        "Europe/Berlin": { day: "2026-04-01", key: "2026-04", label: "April 2026" },
        "America/Los_Angeles": { day: "2026-03-31", key: "2026-03", label: "März 2026" },
      },
    },
    {
      at: LOS_ANGELES_EVENING,
      utcDay: "2026-04-01",
      local: {
        "Europe/Berlin": { day: "2026-04-01", key: "2026-04", label: "April 2026" },
        "America/Los_Angeles": { day: "2026-03-31", key: "2026-03", label: "März 2026" },
      },
    },
  ])("at $at today and this month are the local ones", ({ at, utcDay, local }) => {
    const { day, key, label } = local[testZone()];
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(at);
    expect(todayLocal()).toBe(day);
    expect(currentMonthKey()).toBe(key);
    expect(monthLabel(currentMonthKey())).toBe(label);
    expect(todayUtc()).toBe(utcDay);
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
