// The page's one date rule, as every date field applies it: which texts are calendar dates, and
// which message a required and an optional field give for each. The form tests and the browser
// tests check that each form uses it with its own texts.
import { describe, expect, it } from "vitest";
import { dateRule, isCalendarDate } from "../dateRule";
import { UNREADABLE_DATE } from "../dateInputs";

const INVALID = "ungültig";
const MISSING = "fehlt";
const required = dateRule({ invalid: INVALID, missing: MISSING });
const optional = dateRule({ invalid: INVALID });

/** The message the rule gives for a text, or null when it passes. */
function judge(rule: typeof required, text: string): string | null {
  const result = rule.safeParse(text);
  return result.success ? null : result.error.issues.map((issue) => issue.message).join(" / ");
}

describe("the date rule", () => {
  it.each<{ text: string; date: boolean; name: string }>([
    { name: "a leap day of a leap year", text: "2024-02-29", date: true },
    { name: "a leap day of a year divisible by 400", text: "2000-02-29", date: true },
    { name: "the last day of a year", text: "2025-12-31", date: true },
    { name: "the first day the core can write", text: "0001-01-01", date: true },
    { name: "the last day of year 9999", text: "9999-12-31", date: true },
    { name: "a leap day of a common year", text: "2025-02-29", date: false },
    { name: "a leap day of a century not divisible by 400", text: "1900-02-29", date: false },
    { name: "31 February", text: "2025-02-31", date: false },
    { name: "31 April", text: "2025-04-31", date: false },
    { name: "month 13", text: "2025-13-01", date: false },
    { name: "month 0", text: "2025-00-10", date: false },
    { name: "day 0", text: "2025-01-00", date: false },
    { name: "a five-digit year (15.01.20255 typed into a date input)", text: "20255-01-15", date: false },
    { name: "a six-digit year", text: "275760-09-13", date: false },
    { name: "a three-digit year", text: "202-01-15", date: false },
    { name: "a negative year", text: "-2025-01-15", date: false },
    { name: "a month of one digit", text: "2025-1-05", date: false },
    { name: "a German date", text: "15.01.2025", date: false },
    { name: "a timestamp", text: "2025-01-15T10:00:00+00:00", date: false },
    { name: "a date between blanks", text: " 2025-01-15 ", date: false },
    { name: "a blank", text: " ", date: false },
    { name: "a typed day the browser could not read", text: UNREADABLE_DATE, date: false },
  ])("$name ($text): calendar date $date", ({ text, date }) => {
    expect(isCalendarDate(text)).toBe(date);
    expect(judge(required, text)).toBe(date ? null : INVALID);
    expect(judge(optional, text)).toBe(date ? null : INVALID);
  });

  it("refuses an empty required date as missing and lets an empty optional date pass", () => {
    expect(isCalendarDate("")).toBe(false);
    expect(judge(required, "")).toBe(MISSING);
    expect(judge(optional, "")).toBeNull();
  });

  it("passes a date on unchanged", () => {
    expect(required.parse("2024-02-29")).toBe("2024-02-29");
    expect(optional.parse("")).toBe("");
  });
});
