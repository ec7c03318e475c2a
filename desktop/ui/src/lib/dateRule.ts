// The one rule every date field of the page applies before anything is sent: a calendar date is
// "YYYY-MM-DD" with a four-digit year and names a day that exists, exactly as the core reads
// dates. A date input takes years beyond 9999 (15.01.20255 arrives as "20255-01-15"), and such a
// text names no month the overview or the analysis can count, so it is refused here; a typed day
// that does not exist reaches the rule as UNREADABLE_DATE (lib/dateInputs) and is refused alike.

import "./zodConfig";
import { z } from "zod";

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

/** True for a ten-character date "YYYY-MM-DD" naming a day that exists (no 30 February). */
export function isCalendarDate(text: string): boolean {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return false;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  if (month < 1 || month > 12 || day < 1) return false;
  const last = month === 2 && isLeapYear(year) ? 29 : DAYS_IN_MONTH[month - 1];
  return day <= last;
}

export interface DateRuleTexts {
  /** Shown for a text that is no calendar date. */
  invalid: string;
  /** Shown for an empty field; without it the date is optional and may stay empty. */
  missing?: string;
}

/**
 * The schema of one date field: empty passes only for an optional date, anything else must be a
 * calendar date. The value passes unchanged, so what is sent is what the field holds.
 */
export function dateRule({ invalid, missing }: DateRuleTexts) {
  return z.string().superRefine((text, ctx) => {
    if (text === "") {
      if (missing !== undefined) ctx.addIssue({ code: "custom", message: missing });
      return;
    }
    if (!isCalendarDate(text)) ctx.addIssue({ code: "custom", message: invalid });
  });
}
