// Checks that the expense and task forms share: calendar dates as the core reads them
// ("YYYY-MM-DD", a day that exists) and the message of the first failing rule. Lengths are
// measured in the core's bytes (lib/textLimits).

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

/** The message of the first failing rule, in the order the schema lists its members. */
export function firstIssue(issues: readonly { message: string }[]): string {
  return issues[0]?.message ?? "Eingabe ungültig.";
}
