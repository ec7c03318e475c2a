// The choices shared by the onboarding and the settings page.
import { describe, expect, it } from "vitest";
import { chosenFolder, settingsPatch, toggleName } from "../settings/choices";

describe("toggleName", () => {
  it.each([
    ["appends a name that is not chosen", ["eBay"], "Vinted", ["eBay", "Vinted"]],
    ["removes a chosen name", ["eBay", "Vinted"], "eBay", ["Vinted"]],
    ["removes every occurrence of a name", ["Vinted", "eBay", "Vinted"], "Vinted", ["eBay"]],
    ["keeps names no control offers", ["Etsy", "eBay"], "eBay", ["Etsy"]],
    ["starts an empty list", [], "Gewinn", ["Gewinn"]],
  ])("%s", (_name, list, name, expected) => {
    const before = [...list];
    expect(toggleName(list, name)).toEqual(expected);
    expect(list).toEqual(before);
  });
});

describe("settingsPatch", () => {
  it("always marks the settings as onboarded and carries the four choices only", () => {
    expect(
      settingsPatch({ usageType: "Regelmäßig", platforms: [], dashboardModules: [], backupFolder: "" }),
    ).toEqual({ onboarded: true, usageType: "Regelmäßig", platforms: [], dashboardModules: [], backupFolder: "" });
  });
});

describe("chosenFolder", () => {
  it.each([
    ["/home/anna/Backups", "/home/anna/Backups"],
    [null, null],
    ["", null],
    [undefined, null],
  ])("takes %j as %j", (answer, expected) => {
    expect(chosenFolder(answer)).toBe(expected);
  });
});
