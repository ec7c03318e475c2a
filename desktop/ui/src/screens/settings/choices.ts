// The choices the onboarding and the settings page share: how the user sells, the figures the
// overview may show, and the toggling of a name in a list of chosen names.
import type { Settings, SettingsPatch, UsageType } from "../../types";

export const usageTypes: readonly UsageType[] = ["Gelegentlich", "Regelmäßig"];

export const dashboardModules: readonly { name: string; description: string }[] = [
  { name: "Gewinn", description: "Ergebnis aus abgeschlossenen Verkäufen" },
  { name: "Bestand", description: "Gebundenes Kapital und offene Artikel" },
  { name: "Monatsansicht", description: "Verkäufe im aktuellen Monat" },
];

/**
 * Removes every occurrence of a chosen name, or appends it at the end when it is not chosen.
 * Names the page offers no control for stay where they are.
 */
export function toggleName(list: readonly string[], name: string): string[] {
  return list.includes(name) ? list.filter((entry) => entry !== name) : [...list, name];
}

/** The patch the settings page saves: always onboarded, the four choices as held on the page. */
export function settingsPatch(choices: Pick<Settings, "usageType" | "platforms" | "dashboardModules" | "backupFolder">): SettingsPatch {
  return {
    onboarded: true,
    usageType: choices.usageType,
    platforms: [...choices.platforms],
    dashboardModules: [...choices.dashboardModules],
    backupFolder: choices.backupFolder,
  };
}

/** A chosen folder from the folder dialog's answer; null (cancelled) or an empty text is none. */
export function chosenFolder(answer: string | null | undefined): string | null {
  return typeof answer === "string" && answer !== "" ? answer : null;
}
