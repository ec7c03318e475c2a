// The built page in chromium against the real core, from a first start: the onboarding walked
// through to the overview, the settings changed and saved, a manual update check that cannot
// reach an updater, and the example data removed. The test core has no updater, so the silent
// automatic check at start is part of every step here.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { articleInput, loadData, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();

async function noticeSays(page, text) {
  const notice = page.locator(".notice", { hasText: text });
  await notice.waitFor();
  await notice.getByRole("button", { name: "Hinweis schließen" }).click();
  await notice.waitFor({ state: "detached" });
}

describe("onboarding and settings against the core", { skip: missing ?? false }, () => {
  let s;
  before(async () => {
    s = await openSession();
    await mkdir(outputDir, { recursive: true });
  });
  after(async () => {
    await s?.close();
  });

  test("a first start walks through the five steps and lands on the overview with examples", async () => {
    const { page } = s;
    await s.open();
    const card = page.locator(".onboarding-card");
    await card.waitFor();
    const counter = page.locator(".onboarding-step");
    assert.equal(await counter.innerText(), "Einrichtung · 1 von 5");
    assert.equal(await page.getByRole("progressbar").getAttribute("aria-valuenow"), "1");
    assert.ok(await card.getByRole("button", { name: "Zurück" }).isDisabled());

    await card.getByRole("button", { name: "Weiter" }).click();
    await card.getByRole("heading", { name: "Wie verkaufst du?" }).waitFor();
    await card.getByRole("button", { name: /Regelmäßig/ }).click();
    await card.locator(".choice-card.selected", { hasText: "Regelmäßig" }).waitFor();
    await card.getByRole("button", { name: "Überspringen" }).click();

    await card.getByRole("heading", { name: "Wo verkaufst du?" }).waitFor();
    for (const name of ["Amazon", "eBay", "Vinted", "Amazon"]) await card.getByRole("button", { name }).click();
    assert.deepEqual(await card.locator(".select-chip.selected").allInnerTexts(), ["Vinted", "eBay"]);
    await card.getByRole("button", { name: "Weiter" }).click();

    await card.getByRole("heading", { name: "Was zählt für dich?" }).waitFor();
    await card.getByRole("checkbox", { name: /Monatsansicht/ }).uncheck();
    await card.getByRole("button", { name: "Weiter" }).click();

    await card.getByRole("heading", { name: "Dein Startpunkt." }).waitFor();
    assert.equal(await counter.innerText(), "Einrichtung · 5 von 5");
    assert.equal(await card.getByRole("button", { name: "Weiter" }).count(), 0);
    await page.setViewportSize({ width: 1280, height: 820 });
    await page.screenshot({ path: join(outputDir, "onboarding-step5-1280x820.png") });
    s.core.queueDialog("/srv/quorvel-backups");
    await card.getByRole("button", { name: "Ordner wählen" }).click();
    await card.locator(".folder-select", { hasText: "/srv/quorvel-backups" }).waitFor();

    // The failed automatic update check at start said nothing anywhere.
    assert.equal(await page.locator('[role="alert"]').count(), 0);

    await card.getByRole("button", { name: "Mit Beispieldaten starten" }).click();
    await page.locator(".app-shell").waitFor();
    assert.equal(await page.locator(".content h1").innerText(), "Übersicht");
    await noticeSays(page, "Einrichtung abgeschlossen.");

    const { settings, articles } = await loadData(s);
    assert.deepEqual(
      {
        onboarded: settings.onboarded,
        usageType: settings.usageType,
        platforms: settings.platforms,
        dashboardModules: settings.dashboardModules,
        backupFolder: settings.backupFolder,
      },
      {
        onboarded: true,
        usageType: "Regelmäßig",
        platforms: ["eBay", "Vinted"],
        dashboardModules: ["Gewinn", "Bestand"],
        backupFolder: "/srv/quorvel-backups",
      },
    );
    assert.equal(articles.filter((a) => a.example).length, 3);
  });

  test("the settings page shows the stored choices, saves changes and keeps a cancelled folder choice out", async () => {
    const { page } = s;
    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Einstellungen" }).click();
    const settingsPage = page.locator(".settings-page");
    await settingsPage.waitFor();
    await settingsPage.locator(".setting-line", { hasText: "kontavista.db" }).waitFor();
    const updates = settingsPage.locator(".update-setting");
    assert.match(await updates.innerText(), /Signierte Updates werden nur bei konfiguriertem Endpunkt gesucht\./);

    const usage = settingsPage.getByLabel("Wie verkaufst du?");
    assert.equal(await usage.inputValue(), "Regelmäßig");
    await usage.selectOption("Gelegentlich");
    await settingsPage.getByRole("button", { name: "Vinted" }).click();
    await settingsPage.getByRole("button", { name: "Amazon" }).click();
    assert.equal(await settingsPage.getByRole("button", { name: "Amazon" }).getAttribute("aria-pressed"), "true");
    await settingsPage.getByRole("checkbox", { name: "Monatsansicht" }).check();
    await settingsPage.getByRole("checkbox", { name: "Gewinn" }).uncheck();
    s.core.queueDialog(null);
    await settingsPage.getByRole("button", { name: "Ordner wählen" }).click();
    await page.screenshot({ path: join(outputDir, "settings-1280x820.png") });

    await settingsPage.getByRole("button", { name: "Einstellungen speichern" }).click();
    await noticeSays(page, "Einstellungen gespeichert.");
    const { settings } = await loadData(s);
    assert.equal(settings.onboarded, true);
    assert.equal(settings.usageType, "Gelegentlich");
    assert.deepEqual(settings.platforms, ["eBay", "Amazon"]);
    assert.deepEqual(settings.dashboardModules, ["Bestand", "Monatsansicht"]);
    assert.equal(settings.backupFolder, "/srv/quorvel-backups");
    // The page keeps its choices after the reload.
    assert.equal(await usage.inputValue(), "Gelegentlich");
  });

  test("a manual update check that cannot reach an updater says so in the settings line only", async () => {
    const { page } = s;
    const updates = page.locator(".update-setting");
    await updates.getByRole("button", { name: "Updates suchen" }).click();
    await updates
      .getByText("Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.")
      .waitFor();
    assert.ok(await updates.getByRole("button", { name: "Updates suchen" }).isEnabled());
    assert.equal(await page.locator(".error-banner").count(), 0);
    assert.equal(await page.locator(".update-banner").count(), 0);
  });

  test("removing the example data empties the section and keeps the user's own articles", async () => {
    const { page } = s;
    const own = await s.core.call("create_article", {
      input: articleInput({ name: "Eigene Jacke" }),
    });
    assert.ok("ok" in own, JSON.stringify(own));
    const section = page.locator(".settings-section", { hasText: "Beispieldaten" });
    await section.getByText("3 Beispielartikel").waitFor();
    await section.getByRole("button", { name: "Beispiele löschen" }).click();
    const dialog = page.getByRole("dialog", { name: "Beispieldaten löschen" });
    await dialog.waitFor();
    await dialog.getByRole("button", { name: "Beispiele löschen" }).click();
    await dialog.waitFor({ state: "detached" });
    await noticeSays(page, "Beispieldaten gelöscht.");
    assert.equal(await section.count(), 0);
    const { articles } = await loadData(s);
    assert.deepEqual(
      articles.map((a) => [a.name, a.example]),
      [["Eigene Jacke", false]],
    );
    assert.deepEqual(s.consoleErrors, []);
  });
});
