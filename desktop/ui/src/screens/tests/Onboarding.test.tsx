// @vitest-environment jsdom
// The setup wizard: its five steps with their counter, kickers and footer buttons, choices that
// survive going back and forth, the folder choice, and the finish with every loaded member.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { mount, type Mounted } from "../../components/tests/dom";
import { Onboarding, type OnboardingProps } from "../Onboarding";
import type { Settings } from "../../types";

const fresh: Settings = {
  onboarded: false,
  usageType: "Gelegentlich",
  platforms: [],
  dashboardModules: ["Gewinn", "Bestand", "Monatsansicht"],
  backupFolder: "",
  lastUpdateCheck: "2026-03-01",
  savedViews: [
    { id: "v1", name: "Online", query: "", status: "Online", platform: "", category: "", period: "", sort: "" },
  ],
};

let mounted: Mounted | null = null;

function render(props: Partial<OnboardingProps> = {}) {
  const all: OnboardingProps = { initial: fresh, onComplete: vi.fn(), error: "", busy: false, ...props };
  mounted = mount(<Onboarding {...all} />);
  return { container: mounted.container, props: all };
}

function button(root: ParentNode, text: string | RegExp): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].filter((b) => {
    const label = b.textContent?.trim() ?? "";
    return typeof text === "string" ? label === text : text.test(label);
  });
  expect(found, `one button ${text}`).toHaveLength(1);
  return found[0];
}

const click = (el: HTMLElement) => act(async () => el.click());
const step = (c: HTMLElement) => c.querySelector(".onboarding-step")!.textContent;
const title = (c: HTMLElement) => c.querySelector(".onboarding-title")!.textContent;

afterEach(() => {
  mounted?.unmount();
  mounted = null;
  delete window.__QUORVEL_INVOKE__;
  document.body.innerHTML = "";
});

describe("Onboarding", () => {
  it("leads through the five steps with their counter, bar and its name, kicker and title", async () => {
    const { container } = render();
    const seen: string[][] = [];
    for (let i = 1; i <= 5; i++) {
      const bar = container.querySelector('[role="progressbar"]')!;
      seen.push([
        step(container)!,
        bar.getAttribute("aria-valuenow")!,
        bar.getAttribute("aria-label")!,
        container.querySelector(".onboarding-kicker")!.textContent!,
        title(container)!,
      ]);
      if (i < 5) await click(button(container, "Weiter"));
    }
    expect(seen).toEqual([
      ["Einrichtung · 1 von 5", "1", "Schritt 1 von 5", "DEIN VERKAUFSBUCH", "Alles im Blick.Ganz bei dir."],
      ["Einrichtung · 2 von 5", "2", "Schritt 2 von 5", "DEIN RHYTHMUS", "Wie verkaufst du?"],
      ["Einrichtung · 3 von 5", "3", "Schritt 3 von 5", "DEINE PLATTFORMEN", "Wo verkaufst du?"],
      ["Einrichtung · 4 von 5", "4", "Schritt 4 von 5", "DEINE ÜBERSICHT", "Was zählt für dich?"],
      ["Einrichtung · 5 von 5", "5", "Schritt 5 von 5", "BEREIT ZUM START", "Dein Startpunkt."],
    ]);
    expect(container.querySelector('[role="progressbar"]')!.getAttribute("aria-valuemin")).toBe("1");
    expect(container.querySelector('[role="progressbar"]')!.getAttribute("aria-valuemax")).toBe("5");
    expect([...container.querySelectorAll("button")].map((b) => b.textContent?.trim())).not.toContain("Weiter");
    expect(container.querySelector(".onboarding-bottom")!.textContent).toBe("Privat. Lokal. Klar.");
  });

  it("starts on the welcome step with the ledger strip at its first stage and no way back", () => {
    const { container } = render();
    expect(container.querySelector(".welcome-signature")!.textContent).toBe("BESTAND→VERKAUF→GEWINN");
    expect(container.querySelector(".ledger-step.is-current")!.textContent).toBe("Bestand");
    expect(button(container, "Zurück").disabled).toBe(true);
  });

  it("keeps every choice when skipping and going back and forth, and hands over every loaded member", async () => {
    const { container, props } = render();
    await click(button(container, "Weiter"));
    await click(button(container, /^Regelmäßig/));
    expect(container.querySelector(".choice-card.selected")!.textContent).toContain("Regelmäßig");
    await click(button(container, "Überspringen"));
    for (const name of ["Amazon", "eBay", "Vinted", "Amazon"]) await click(button(container, name));
    expect([...container.querySelectorAll(".select-chip.selected")].map((c) => c.textContent)).toEqual(["Vinted", "eBay"]);
    await click(button(container, "Weiter"));
    const monthly = [...container.querySelectorAll<HTMLInputElement>(".check-row input")][2];
    expect(monthly.parentElement!.textContent).toBe("MonatsansichtVerkäufe im aktuellen Monat");
    await click(monthly);
    await click(button(container, "Zurück"));
    await click(button(container, "Zurück"));
    expect(container.querySelector(".choice-card.selected")!.textContent).toContain("Regelmäßig");
    await click(button(container, "Weiter"));
    await click(button(container, "Weiter"));
    expect([...container.querySelectorAll<HTMLInputElement>(".check-row input")].map((b) => b.checked)).toEqual([
      true,
      true,
      false,
    ]);
    await click(button(container, "Weiter"));
    await click(button(container, "Ersten Artikel erfassen"));
    expect(props.onComplete).toHaveBeenCalledWith(
      {
        ...fresh,
        usageType: "Regelmäßig",
        platforms: ["eBay", "Vinted"],
        dashboardModules: ["Gewinn", "Bestand"],
      },
      false,
    );
  });

  it.each([
    ["a chosen folder is shown and handed over", () => "/home/anna/Backups", "/home/anna/Backups"],
    ["a cancelled dialog changes nothing", () => null, ""],
    ["a failing dialog changes nothing", () => Promise.reject("Dialog fehlgeschlagen"), ""],
  ])("%s", async (_name, answer, expected) => {
    window.__QUORVEL_INVOKE__ = async (cmd) => {
      if (cmd !== "select_backup_folder") throw `unexpected ${cmd}`;
      return answer();
    };
    const { container, props } = render();
    for (let i = 0; i < 4; i++) await click(button(container, "Weiter"));
    await click(button(container, "Ordner wählen"));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(container.querySelector(".folder-select .break")!.textContent).toBe(
      expected || "Optional · noch nicht gewählt",
    );
    await click(button(container, "Mit Beispieldaten starten"));
    expect(props.onComplete).toHaveBeenCalledWith({ ...fresh, backupFolder: expected }, true);
  });

  it("shows the frame's error in the card and holds the start buttons and the way back while busy", async () => {
    const { container, props } = render({ error: "Einstellungen sind ungültig.", busy: true });
    for (let i = 0; i < 4; i++) await click(button(container, "Weiter"));
    const error = container.querySelector('.field-error[role="alert"]')!;
    expect(error.textContent).toBe("Einstellungen sind ungültig.");
    expect(button(container, "Ersten Artikel erfassen").disabled).toBe(true);
    expect(button(container, "Mit Beispieldaten starten").disabled).toBe(true);
    expect(button(container, "Zurück").disabled).toBe(true);
    await click(button(container, "Mit Beispieldaten starten"));
    expect(props.onComplete).not.toHaveBeenCalled();
  });
});
