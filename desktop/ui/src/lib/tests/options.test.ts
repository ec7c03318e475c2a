// A select's options with a stored value outside them: the value is added once, at the end.
import { describe, expect, it } from "vitest";
import { withStoredOption } from "../options";

describe("withStoredOption", () => {
  it.each([
    ["a value among the options leaves them as they are", ["Alle", "Vinted"], "Vinted", ["Alle", "Vinted"]],
    ["a value outside them comes last", ["Alle", "Vinted"], "Depop", ["Alle", "Vinted", "Depop"]],
    ["an empty value counts like any other", ["Alle"], "", ["Alle", ""]],
    ["no options at all", [], "Nebenbei", ["Nebenbei"]],
  ])("%s", (_name, options, stored, expected) => {
    const given = [...options];
    expect(withStoredOption(given, stored)).toEqual(expected);
    expect(given).toEqual(options);
  });
});
