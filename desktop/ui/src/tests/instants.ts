// Two instants at which the local calendar and UTC's disagree, one for a zone east of UTC and one
// for a zone west of it; the day and month tests run at both in each zone.

/** 00:30 on 1 April in Berlin (summer time); still 31 March in UTC and in Los Angeles. */
export const BERLIN_FIRST_AT_0030 = new Date("2026-03-31T22:30:00Z");

/** 1 April in UTC and in Berlin; 20:00 on 31 March in Los Angeles. */
export const LOS_ANGELES_EVENING = new Date("2026-04-01T03:00:00Z");

/** The zone a test file runs in: the test script runs the day and month cases in both. */
export type TestZone = "Europe/Berlin" | "America/Los_Angeles";

/** The zone of this run, for tables that name what each zone's user reads. */
export function testZone(): TestZone {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  if (zone !== "Europe/Berlin" && zone !== "America/Los_Angeles") throw new Error(`unexpected test zone ${zone}`);
  return zone;
}
