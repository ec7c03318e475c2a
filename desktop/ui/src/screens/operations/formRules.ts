// What the expense and task forms share: the message of the first failing rule. Dates follow the
// page's one date rule (lib/dateRule), lengths are measured in the core's bytes (lib/textLimits).

/** The message of the first failing rule, in the order the schema lists its members. */
export function firstIssue(issues: readonly { message: string }[]): string {
  return issues[0]?.message ?? "Eingabe ungültig.";
}
