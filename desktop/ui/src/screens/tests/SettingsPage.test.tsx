// @vitest-environment jsdom
// The settings page as the user meets it: the patch it saves, the folder choice, the database
// line, the example data dialog and the "Updates" line in each state of the update flow.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { mount, type Mounted } from "../../components/tests/dom";
import { SettingsPage, type SettingsPageProps } from "../SettingsPage";
import type { Article, LoadDataResult, Settings } from "../../types";
import { data as book, stockArticle } from "../../tests/fixtures";

const settings: Settings = {
  onboarded: true,
  usageType: "Regelmäßig",
  platforms: ["eBay"],
  dashboardModules: ["Gewinn", "Bestand", "Monatsansicht"],
  backupFolder: "",
  lastUpdateCheck: "2026-03-01",
  savedViews: [],
};

const article = (id: string, example: boolean): Article => stockArticle(id, { example });

function data(fields: Partial<Settings> = {}, articles: Article[] = []): LoadDataResult {
  return book({ articles, settings: { ...settings, ...fields } });
}

type Call = { cmd: string; args: Record<string, unknown> };
let calls: Call[];
let mounted: Mounted | null = null;

function core(answers: Record<string, () => unknown>) {
  calls = [];
  window.__QUORVEL_INVOKE__ = async (cmd, args) => {
    calls.push({ cmd, args });
    const answer = answers[cmd];
    if (!answer) throw `unexpected ${cmd}`;
    return answer();
  };
}

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

function render(props: Partial<SettingsPageProps> = {}, answers: Record<string, () => unknown> = {}) {
  core({ data_path: () => "/home/anna/.local/share/Kontavista/data/kontavista.db", ...answers });
  const action = vi.fn(async (run: () => Promise<unknown>, _text: string) => {
    const value = await run();
    return value !== null;
  });
  const all: SettingsPageProps = {
    data: data(),
    action,
    busy: false,
    update: null,
    updateStatus: "idle",
    updateProgress: null,
    updateError: "",
    lastUpdateCheck: null,
    onCheckUpdates: vi.fn(),
    onInstallUpdate: vi.fn(),
    ...props,
  };
  mounted = mount(<SettingsPage {...all} />);
  return { container: mounted.container, action, props: all };
}

function button(root: ParentNode, text: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].filter((b) => b.textContent?.trim() === text);
  expect(found, `one button "${text}"`).toHaveLength(1);
  return found[0];
}

const click = (el: HTMLElement) => act(async () => el.click());
const savedPatch = () => calls.filter((c) => c.cmd === "update_settings").map((c) => c.args.patch);

afterEach(() => {
  mounted?.unmount();
  mounted = null;
  delete window.__QUORVEL_INVOKE__;
  document.body.innerHTML = "";
});

describe("SettingsPage", () => {
  it("saves the stored choices unchanged with onboarded true when nothing was changed", async () => {
    const { container, action } = render(
      { data: data({ usageType: "Täglich" as Settings["usageType"], platforms: ["Etsy", "eBay"], backupFolder: "/b" }) },
      { update_settings: () => settings },
    );
    await settle();
    // The select names the stored text, which is also what goes back.
    const usage = container.querySelector("select")!;
    expect([...usage.options].map((o) => o.text)).toEqual(["Gelegentlich", "Regelmäßig", "Täglich"]);
    expect(usage.options[usage.selectedIndex].text).toBe("Täglich");
    await click(button(container, "Einstellungen speichern"));
    expect(action).toHaveBeenCalledWith(expect.any(Function), "Einstellungen gespeichert.");
    expect(savedPatch()).toEqual([
      {
        onboarded: true,
        usageType: "Täglich",
        platforms: ["Etsy", "eBay"],
        dashboardModules: ["Gewinn", "Bestand", "Monatsansicht"],
        backupFolder: "/b",
      },
    ]);
  });

  it("saves the chips, the module rows and the usage type as the user left them", async () => {
    const { container } = render({}, { update_settings: () => settings });
    await settle();
    const select = container.querySelector("select")!;
    act(() => {
      select.value = "Gelegentlich";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    for (const name of ["Vinted", "eBay", "Amazon"]) await click(button(container, name));
    const vinted = button(container, "Vinted");
    expect(vinted.className).toBe("select-chip selected");
    expect(vinted.getAttribute("aria-pressed")).toBe("true");
    expect(button(container, "eBay").getAttribute("aria-pressed")).toBe("false");
    const boxes = [...container.querySelectorAll<HTMLInputElement>(".check-row input")];
    expect(boxes.map((b) => b.parentElement!.textContent)).toEqual(["Gewinn", "Bestand", "Monatsansicht"]);
    for (const box of boxes) await click(box);
    await click(button(container, "Einstellungen speichern"));
    expect(savedPatch()).toEqual([
      { onboarded: true, usageType: "Gelegentlich", platforms: ["Vinted", "Amazon"], dashboardModules: [], backupFolder: "" },
    ]);
  });

  it.each([
    ["a chosen folder is shown and saved", () => "/home/anna/Backups", "/home/anna/Backups"],
    ["a cancelled dialog changes nothing", () => null, ""],
    ["a failing dialog changes nothing", () => Promise.reject("Dialog fehlgeschlagen"), ""],
  ])("%s", async (_name, answer, expected) => {
    const { container, action } = render({}, { select_backup_folder: answer, update_settings: () => settings });
    await settle();
    await click(button(container, "Ordner wählen"));
    await settle();
    expect(action).not.toHaveBeenCalled();
    const line = [...container.querySelectorAll(".setting-line")].find((l) => l.textContent?.includes("Backup-Ordner"))!;
    expect(line.querySelector(".break")!.textContent).toBe(expected || "Noch nicht gewählt");
    await click(button(container, "Einstellungen speichern"));
    expect((savedPatch()[0] as Settings).backupFolder).toBe(expected);
  });

  it.each([
    ["shows the database path once it has arrived", () => "/data/kontavista.db", "/data/kontavista.db"],
    ["keeps saying it is loading when the path cannot be read", () => Promise.reject("kaputt"), "Wird geladen …"],
  ])("%s", async (_name, answer, expected) => {
    const { container } = render({}, { data_path: answer });
    await settle();
    const line = [...container.querySelectorAll(".setting-line")].find((l) => l.textContent?.includes("Datenbank"))!;
    expect(line.querySelector(".break")!.textContent).toBe(expected);
    expect(calls.filter((c) => c.cmd === "data_path")).toHaveLength(1);
  });

  it("exports the JSON backup through the action", async () => {
    const { container, action } = render({}, { export_file: () => null });
    await settle();
    await click(button(container, "Daten exportieren"));
    expect(action).toHaveBeenCalledWith(expect.any(Function), "Daten exportiert.");
    expect(calls.find((c) => c.cmd === "export_file")!.args).toEqual({ kind: "json" });
  });

  it("shows no example section without example articles", async () => {
    const { container } = render({ data: data({}, [article("own", false)]) });
    await settle();
    expect(container.textContent).not.toContain("Beispieldaten");
  });

  it("removes the examples from the dialog and closes it only when the removal succeeded", async () => {
    const examples = [article("x1", true), article("x2", true), article("own", false)];
    let fails = true;
    const { container, action } = render(
      { data: data({}, examples), busy: true },
      { remove_examples: () => (fails ? Promise.reject("Datenbank gesperrt") : 2) },
    );
    action.mockImplementation(async (run) => {
      try {
        await run();
        return true;
      } catch {
        return false;
      }
    });
    await settle();
    const section = [...container.querySelectorAll(".settings-section")].find((s) => s.textContent?.includes("Beispieldaten"))!;
    expect(section.querySelector(".setting-line strong")!.textContent).toBe("2 Beispielartikel");
    expect(section.textContent).toContain("Eigene Artikel bleiben erhalten.");
    await click(button(section, "Beispiele löschen"));
    const dialog = document.querySelector<HTMLElement>('[role="dialog"]')!;
    expect(dialog.querySelector("h2")!.textContent).toBe("Beispieldaten löschen");
    expect(dialog.textContent).toContain(
      "Alle Beispielartikel und ihre Verkaufsvorgänge werden entfernt. Eigene Daten bleiben erhalten.",
    );
    const confirm = button(dialog, "Beispiele löschen");
    expect(confirm.disabled).toBe(false);
    await click(confirm);
    expect(action).toHaveBeenLastCalledWith(expect.any(Function), "Beispieldaten gelöscht.");
    expect(document.querySelector('[role="dialog"]')).not.toBeNull();
    fails = false;
    await click(confirm);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(calls.filter((c) => c.cmd === "remove_examples")).toHaveLength(2);
  });

  it("disables saving and the export while an action runs", async () => {
    const { container } = render({ busy: true });
    await settle();
    expect(button(container, "Einstellungen speichern").disabled).toBe(true);
    expect(button(container, "Daten exportieren").disabled).toBe(true);
  });
});

describe("the Updates line", () => {
  const found = { version: "0.3.0", currentVersion: "0.2.1", body: "" };
  const line = (container: HTMLElement) => container.querySelector<HTMLElement>(".setting-line.update-setting")!;

  it("offers the manual check and nothing else before anything was found", async () => {
    const { container, props } = render();
    await settle();
    const updates = line(container);
    expect(updates.querySelector('[aria-live="polite"]')!.textContent).toBe(
      "Signierte Updates werden nur bei konfiguriertem Endpunkt gesucht.",
    );
    const check = button(updates, "Updates suchen");
    expect(check.className).toBe("button button-secondary");
    await click(check);
    expect(props.onCheckUpdates).toHaveBeenCalledTimes(1);
    expect(updates.querySelectorAll("button")).toHaveLength(1);
  });

  it("reads as searching and refuses a second check while the check runs", async () => {
    const { container } = render({ updateStatus: "checking", lastUpdateCheck: new Date(2026, 2, 1, 8, 0) });
    await settle();
    const updates = line(container);
    expect(updates.querySelector('[aria-live="polite"]')!.textContent).toBe("Suche nach einer signierten neuen Version …");
    expect(button(updates, "Suche läuft …").disabled).toBe(true);
  });

  it("shows the found version, the install button and the download's progress while installing", async () => {
    const { container, props } = render({
      update: found,
      updateStatus: "installing",
      updateProgress: 42,
      lastUpdateCheck: new Date(2026, 2, 1, 8, 5),
    });
    await settle();
    const updates = line(container);
    expect(updates.querySelector('[aria-live="polite"]')!.textContent).toBe(
      "Version 0.3.0 ist verfügbar. Zuletzt geprüft: 08:05 Uhr.",
    );
    const bar = updates.querySelector<HTMLProgressElement>(".update-progress-wrap progress.update-progress")!;
    expect(bar.getAttribute("aria-label")).toBe("Update wird heruntergeladen");
    expect(bar.max).toBe(100);
    expect(bar.getAttribute("value")).toBe("42");
    expect(updates.textContent).toContain("42% heruntergeladen");
    expect(button(updates, "Updates suchen").disabled).toBe(true);
    const install = button(updates, "Installiere …");
    expect(install.disabled).toBe(true);
    expect(install.getAttribute("aria-busy")).toBe("true");
    expect(props.onInstallUpdate).not.toHaveBeenCalled();
  });

  it("runs the bar without a value while the total length is unknown", async () => {
    const { container } = render({ update: found, updateStatus: "installing", updateProgress: null });
    await settle();
    const updates = line(container);
    expect(updates.querySelector("progress")!.hasAttribute("value")).toBe(false);
    expect(updates.textContent).toContain("Download wird vorbereitet …");
  });

  it("shows a failed installation in red below the status", async () => {
    const failed = "Das Update konnte nicht installiert werden. Prüfe deine Verbindung und versuche es erneut.";
    const { container, props } = render({ update: found, updateStatus: "available", updateError: failed });
    await settle();
    const updates = line(container);
    expect(updates.querySelector('.update-error[role="alert"]')!.textContent).toBe(failed);
    await click(button(updates, "Herunterladen & installieren"));
    expect(props.onInstallUpdate).toHaveBeenCalledTimes(1);
  });

  it("shows a failed check in red while a found update names the status", async () => {
    const failed = "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.";
    const { container } = render({ update: found, updateStatus: "error", updateError: failed });
    await settle();
    const updates = line(container);
    expect(updates.querySelector('[aria-live="polite"]')!.textContent).toContain("ist verfügbar.");
    expect(updates.querySelector('.update-error[role="alert"]')!.textContent).toBe(failed);
  });

  it("shows a failed check as the status text and not twice", async () => {
    const failed = "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.";
    const { container } = render({ updateStatus: "error", updateError: failed });
    await settle();
    const updates = line(container);
    expect(updates.querySelector('[aria-live="polite"]')!.textContent).toBe(failed);
    expect(updates.querySelector(".update-error")).toBeNull();
  });
});
