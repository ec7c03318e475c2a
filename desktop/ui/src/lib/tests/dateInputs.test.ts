// Date fields judged by what was typed: the resolver hands the rules a text that is no date for
// a field whose typed text the browser could not read, and leaves every other value alone. The
// browser tests type the impossible days into the real inputs; here the fields stand in as
// objects with the validity the browser reports.
import { describe, expect, it } from "vitest";
import type { Resolver, ResolverOptions } from "react-hook-form";
import { UNREADABLE_DATE, dateFieldText, readingDateInputs } from "../dateInputs";

type Values = { soldAt: string; listedAt: string; name: string };

const field = (badInput: boolean) => ({ ref: { name: "x", validity: { badInput } }, name: "x" });

/** The values the wrapped resolver passes on, for the fields the form library hands it. */
async function judged(values: Values, fields: Partial<Record<keyof Values, ReturnType<typeof field>>>): Promise<Values> {
  let seen: Values | undefined;
  const inner: Resolver<Values> = (v) => {
    seen = v;
    return { values: v, errors: {} };
  };
  const options = { fields, shouldUseNativeValidation: false } as unknown as ResolverOptions<Values>;
  await readingDateInputs(inner, ["soldAt", "listedAt"])(values, undefined, options);
  return seen!;
}

describe("a date field judged by what was typed", () => {
  const empty: Values = { soldAt: "", listedAt: "", name: "" };

  it.each<{ name: string; values: Values; fields: Partial<Record<keyof Values, ReturnType<typeof field>>>; expected: Values }>([
    {
      name: "an unreadable field reaches the rules as no date; a field left empty stays empty",
      values: empty,
      fields: { soldAt: field(true), listedAt: field(false), name: field(false) },
      expected: { soldAt: UNREADABLE_DATE, listedAt: "", name: "" },
    },
    {
      name: "a readable date passes unchanged",
      values: { ...empty, listedAt: "2024-02-29" },
      fields: { soldAt: field(false), listedAt: field(false) },
      expected: { soldAt: "", listedAt: "2024-02-29", name: "" },
    },
    {
      name: "a field not named as a date is never replaced",
      values: empty,
      fields: { name: field(true) },
      expected: empty,
    },
    {
      name: "a date field the library did not hand over (another field is checked again) keeps its value",
      values: empty,
      fields: { name: field(false) },
      expected: empty,
    },
  ])("$name", async ({ values, fields, expected }) => {
    expect(await judged(values, fields)).toEqual(expected);
  });

  it.each([
    [{ validity: { badInput: true } }, "", UNREADABLE_DATE],
    [{ validity: { badInput: false } }, "", ""],
    [{ validity: { badInput: false } }, "2025-03-01", "2025-03-01"],
    [null, "", ""],
  ])("the field %j with the value %j is judged as %j", (input, value, expected) => {
    expect(dateFieldText(input, value)).toBe(expected);
  });
});
