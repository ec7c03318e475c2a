// Checks that the expense and task forms share: calendar dates as the core reads them
// ("YYYY-MM-DD", a day that exists) and the message of the first failing rule. Lengths are
// measured in the core's bytes (lib/textLimits).

export { isCalendarDate } from "../../lib/dates";

/** The message of the first failing rule, in the order the schema lists its members. */
export function firstIssue(issues: readonly { message: string }[]): string {
  return issues[0]?.message ?? "Eingabe ungültig.";
}
