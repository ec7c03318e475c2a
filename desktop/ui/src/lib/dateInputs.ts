// A date input holding a text that names no day (30.02.2025, or a day without its year) reports
// an empty value, exactly like a field left empty; only the element's validity tells the two
// apart. The forms hand such a field to their rules as a text that is no date, so an optional
// date refuses it with the form's date message instead of saving the record without a date.

import type { FieldValues, Resolver } from "react-hook-form";

/** What the rules get for a date field whose text names no day: never a calendar date, never sent. */
export const UNREADABLE_DATE = "unreadable";

/** True for a date input whose typed text the browser could not read as a day. */
export function isUnreadableDate(input: unknown): boolean {
  return (input as { validity?: { badInput?: boolean } } | null | undefined)?.validity?.badInput === true;
}

/** The date field's value as the rules must judge it. */
export function dateFieldText(input: unknown, value: string): string {
  return isUnreadableDate(input) ? UNREADABLE_DATE : value;
}

/**
 * The form's resolver, judging each named date field by what was typed: a field whose text the
 * browser could not read reaches the rules as UNREADABLE_DATE instead of its empty value.
 */
export function readingDateInputs<Values extends FieldValues, Context, Checked>(
  resolver: Resolver<Values, Context, Checked>,
  names: readonly (keyof Values & string)[],
): Resolver<Values, Context, Checked> {
  return (values, context, options) => {
    const judged: Record<string, unknown> = { ...values };
    for (const name of names) {
      if (isUnreadableDate(options.fields[name]?.ref)) judged[name] = UNREADABLE_DATE;
    }
    return resolver(judged as Values, context, options);
  };
}
