// What the screens show must be what acts, and a failure must be seen where the user looks, in
// chromium against the real core: selects holding a stored value outside their options (a saved
// view's platform and category, the expenses month whose last expense went, a restored usage
// type), the bulk archive question following the selection, a core refusal inside an open form,
// the drawer and the import preview, and a failed manual update check while an update is known.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { articleInput, loadData, onboarded, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();

const view = (name, fields) => ({
  id: "",
  name,
  query: "",
  status: "Alle Status",
  platform: "Alle Plattformen",
  category: "Alle Kategorien",
  period: "Jeder Zeitraum",
  sort: "Zuletzt geändert",
  ...fields,
});

/** The text of the option a select shows, or null when it shows none. */
const shownOption = (select) => select.evaluate((el) => (el.selectedIndex < 0 ? null : el.options[el.selectedIndex].text));
const optionTexts = (select) => select.locator("option").allTextContents();

/** True when the element is the topmost thing at its own centre, so nothing covers it. */
async function onTop(locator) {
  await locator.scrollIntoViewIfNeeded();
  return locator.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit !== null && el.contains(hit);
  });
}

async function ok(s, cmd, args = {}) {
  const answer = await s.core.call(cmd, args);
  assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

describe("stored values, the current selection and failures in sight", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;
  const nav = (name) => page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name }).click();
  const filter = (label) => page.locator(".filter-field", { hasText: label }).locator("select");
  const hitCount = () => page.locator(".table-toolbar .result-count").innerText();
  // Each case starts from a freshly loaded page, so one that fails leaves the next one alone.
  const fresh = async (name) => {
    await page.reload();
    await page.locator(".app-shell").waitFor();
    await nav(name);
  };
  const closeNotice = async (text) => {
    await page.locator(".notice span", { hasText: text }).waitFor();
    await page.getByRole("button", { name: "Hinweis schließen" }).click();
  };

  before(async () => {
    files = await mkdtemp(join(tmpdir(), "quorvel-ui-visible-"));
    s = await openSession();
    page = s.page;
    await ok(s, "update_settings", { patch: onboarded });
    await ok(s, "create_article", { input: articleInput({ name: "Wollmantel", platform: "Vinted", category: "Kleidung" }) });
    await ok(s, "create_article", { input: articleInput({ name: "Keramikvase", platform: "eBay", category: "Deko" }) });
    await ok(s, "create_article", { input: articleInput({ name: "Stehlampe", platform: "Vinted", category: "Deko" }) });
    await ok(s, "save_view", { view: view("Alte Plattform", { platform: "Depop" }) });
    await ok(s, "save_view", { view: view("Alte Kategorie", { category: "Bücher" }) });
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  test("a saved view whose platform or category is gone shows it in its select until another is picked", async () => {
    await fresh("Artikel");
    await page.locator(".article-table").waitFor();
    assert.equal(await hitCount(), "3 Treffer");

    for (const [name, label, stored, all] of [
      ["Alte Plattform", "Plattform", "Depop", "Alle Plattformen"],
      ["Alte Kategorie", "Kategorie", "Bücher", "Alle Kategorien"],
    ]) {
      await page.getByRole("button", { name, exact: true }).click();
      await page.getByText("Keine passenden Artikel").waitFor();
      assert.equal(await hitCount(), "0 Treffer");
      assert.equal(await shownOption(filter(label)), stored, `${label} names the value that filters`);
      assert.equal(await filter(label).inputValue(), stored);

      await filter(label).selectOption(all);
      await page.locator(".article-table").waitFor();
      assert.equal(await hitCount(), "3 Treffer");
      assert.equal(await shownOption(filter(label)), all);
      assert.ok(!(await optionTexts(filter(label))).includes(stored), "the stored value goes once another is picked");
    }
  });

  test("the bulk archive question names the current selection and goes when the selection is empty", async () => {
    await fresh("Artikel");
    await page.getByRole("button", { name: "Sammelaktionen" }).click();
    const panel = page.locator(".bulk-panel");
    const tick = (name) => panel.locator(".bulk-option", { hasText: name }).locator("input");
    const question = panel.getByRole("alertdialog", { name: "Sammelarchivierung bestätigen" });

    await tick("Wollmantel").check();
    await tick("Stehlampe").check();
    await panel.getByRole("button", { name: "Ausgewählte archivieren" }).click();
    assert.match(await question.innerText(), /^2 Artikel archivieren\?/);
    await tick("Stehlampe").uncheck();
    assert.match(await question.innerText(), /^1 Artikel archivieren\?/);

    await panel.getByRole("button", { name: "Auswahl aufheben" }).click();
    await question.waitFor({ state: "detached" });
    await tick("Keramikvase").check();
    assert.equal(await question.count(), 0, "a new selection does not bring the old question back");

    // A search that hides every selected article empties the selected hits as well.
    await panel.getByRole("button", { name: "Ausgewählte archivieren" }).click();
    await question.waitFor();
    await page.getByLabel("Artikel suchen").fill("Wollmantel");
    await question.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Suche löschen" }).click();

    await tick("Stehlampe").check();
    await panel.getByRole("button", { name: "Ausgewählte archivieren" }).click();
    assert.match(await question.innerText(), /^2 Artikel archivieren\?/);
    await question.getByRole("button", { name: "Archivieren" }).click();
    await closeNotice("2 Artikel aktualisiert.");
    const archived = (await loadData(s)).articles.filter((a) => a.status === "Archiviert").map((a) => a.name);
    assert.deepEqual(archived.sort(), ["Keramikvase", "Stehlampe"]);
    await page.getByRole("button", { name: "Auswahl schließen" }).click();
  });

  test("a refusal of the core while the article form is open is shown and announced inside it", async () => {
    await fresh("Artikel");
    await page.locator(".topbar").getByRole("button", { name: "Artikel erfassen" }).click();
    const form = page.getByRole("dialog", { name: "Artikel erfassen" });
    await form.getByLabel("Name", { exact: true }).fill("Ledertasche");
    // The page's address check takes a scheme in capitals; the store does not.
    await form.getByLabel("Quell- oder Angebotslink", { exact: true }).fill("HTTP://example.org/tasche");
    await form.getByRole("button", { name: "Artikel speichern" }).click();
    const alert = form.getByRole("alert");
    await alert.waitFor();
    assert.match(await alert.innerText(), /Link muss mit http:\/\/ oder https:\/\/ beginnen\./);
    assert.ok(await onTop(alert), "nothing covers the message");
    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, "article-form-error-1280x820.png") });

    await form.getByLabel("Quell- oder Angebotslink", { exact: true }).fill("https://example.org/tasche");
    await form.getByRole("button", { name: "Artikel speichern" }).click();
    await form.waitFor({ state: "detached" });
    await closeNotice("Artikel erfasst.");
    assert.equal(await page.getByRole("alert").count(), 0, "the next action cleared the message");
  });

  test("a refusal of the core while the drawer is open is shown inside the drawer and stays after it closes", async () => {
    await fresh("Artikel");
    await page.locator(".table-link", { hasText: "Wollmantel" }).click();
    const drawer = page.getByRole("dialog", { name: "Artikeldetails" });
    await drawer.waitFor();
    // Another window puts the coat online meanwhile; the drawer still offers that step.
    const id = (await loadData(s)).articles.find((a) => a.name === "Wollmantel").id;
    await ok(s, "change_status", { id, status: "Online" });
    await drawer.getByRole("button", { name: "Weiter zu Online" }).click();
    const alert = drawer.getByRole("alert");
    await alert.waitFor();
    assert.match(await alert.innerText(), /Dieser Statuswechsel ist nicht erlaubt\./);
    assert.ok(await onTop(alert), "nothing covers the message");
    assert.equal(await page.getByRole("alert").count(), 1, "announced once");
    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, "drawer-error-1280x820.png") });

    await drawer.getByRole("button", { name: "Schließen", exact: true }).click();
    await drawer.waitFor({ state: "detached" });
    const banner = page.locator(".content .error-banner");
    assert.match(await banner.innerText(), /Dieser Statuswechsel ist nicht erlaubt\./);
    await banner.getByRole("button", { name: "Fehler schließen" }).click();
    assert.equal(await page.getByRole("alert").count(), 0);
  });

  test("the expenses period keeps naming the month whose last expense was deleted", async () => {
    await ok(s, "save_expense", {
      id: null,
      input: { title: "Klebeband", category: "Material", amountCents: 500, incurredAt: "2025-01-20", note: "" },
    });
    await ok(s, "save_expense", {
      id: null,
      input: { title: "Regal", category: "Lager", amountCents: 4200, incurredAt: "2025-03-02", note: "" },
    });
    await fresh("Betriebsausgaben");
    await page.locator(".operation-row", { hasText: "Klebeband" }).waitFor();
    const period = page.getByLabel("Zeitraum");
    assert.deepEqual(await optionTexts(period), ["Alle", "März 2025", "Januar 2025"]);
    await period.selectOption("2025-03");
    await page.locator(".operation-row", { hasText: "Regal" }).waitFor();

    await page.getByRole("button", { name: "Regal löschen" }).click();
    await page.locator(".operation-confirm").getByRole("button", { name: "Löschen" }).click();
    await closeNotice("Ausgabe gelöscht.");
    await page.getByRole("heading", { name: "Keine Ausgaben erfasst" }).waitFor();
    assert.equal(await shownOption(period), "März 2025", "the select names the month the empty list belongs to");
    assert.match(await page.locator(".metric-primary").innerText(), /2025-03/);

    await period.selectOption("all");
    await page.locator(".operation-row", { hasText: "Klebeband" }).waitFor();
    assert.equal(await shownOption(period), "Alle");
    assert.deepEqual(await optionTexts(period), ["Alle", "Januar 2025"]);
  });

  test("after a failed import confirmation the preview shows why and lets the user check again or cancel", async () => {
    const json = join(files, "sicherung.json");
    s.core.queueDialog(json);
    await ok(s, "export_file", { kind: "json" });
    await fresh("Backups");
    s.core.queueDialog(json);
    await page.getByRole("button", { name: "Import prüfen" }).click();
    const dialog = page.getByRole("dialog", { name: "Importvorschau" });
    await dialog.waitFor();
    // Another caller consumes the checked file first, so the page's confirmation finds none.
    await ok(s, "confirm_import");
    await dialog.getByRole("button", { name: "Import bestätigen" }).click();
    const alert = dialog.getByRole("alert");
    await alert.waitFor();
    assert.match(await alert.innerText(), /Bitte zuerst eine Datei prüfen/);
    assert.ok(await onTop(alert), "nothing covers the message");
    assert.equal(await dialog.getByRole("button", { name: "Import bestätigen" }).count(), 0, "no dead end");
    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, "import-retry-1280x820.png") });

    s.core.queueDialog(json);
    await dialog.getByRole("button", { name: "Datei erneut prüfen" }).click();
    await dialog.getByRole("button", { name: "Import bestätigen" }).waitFor();
    await dialog.getByRole("button", { name: "Import bestätigen" }).click();
    await closeNotice("Import abgeschlossen.");
    assert.equal(await dialog.count(), 0);
    await page.locator(".saved-path", { hasText: "Sicherheitskopie der vorherigen Daten: " }).waitFor();

    // Failing again, the user may as well give up.
    s.core.queueDialog(json);
    await page.getByRole("button", { name: "Import prüfen" }).click();
    await dialog.waitFor();
    await ok(s, "confirm_import");
    await dialog.getByRole("button", { name: "Import bestätigen" }).click();
    await dialog.getByRole("alert").waitFor();
    await dialog.getByRole("button", { name: "Abbrechen" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.locator(".content .error-banner").getByRole("button", { name: "Fehler schließen" }).click();
  });

  test("a restored usage type outside the options is shown and can be replaced and saved", async () => {
    const json = join(files, "fremd.json");
    s.core.queueDialog(json);
    await ok(s, "export_file", { kind: "json" });
    const backup = JSON.parse(await readFile(json, "utf8"));
    backup.settings.usageType = "Nebenbei";
    await writeFile(json, JSON.stringify(backup, null, 2));
    s.core.queueDialog(json);
    await ok(s, "preview_import");
    await ok(s, "confirm_import");
    await fresh("Einstellungen");
    const usage = page.getByLabel("Wie verkaufst du?");
    assert.equal(await shownOption(usage), "Nebenbei", "the select names the stored usage type");
    assert.deepEqual(await optionTexts(usage), ["Gelegentlich", "Regelmäßig", "Nebenbei"]);
    await usage.selectOption("Gelegentlich");
    await page.getByRole("button", { name: "Einstellungen speichern" }).click();
    await closeNotice("Einstellungen gespeichert.");
    assert.equal((await loadData(s)).settings.usageType, "Gelegentlich");
    assert.deepEqual(await optionTexts(usage), ["Gelegentlich", "Regelmäßig"]);
    assert.deepEqual(s.consoleErrors, []);
  });
});

describe("a failed manual update check while an update is known", { skip: missing ?? false }, () => {
  let s;
  before(async () => {
    s = await openSession();
    await ok(s, "update_settings", { patch: onboarded });
  });
  after(async () => {
    await s?.close();
  });

  test("shows its failure in the settings line", async () => {
    const { page } = s;
    // The test core has no update facility: its one check answers here, first with an update,
    // then with a failure; every other command reaches the core.
    const answers = [{ ok: { version: "9.9.9", currentVersion: "0.2.1", body: "" } }, { err: "Zeitüberschreitung" }];
    await page.route("**/__invoke__", async (route) => {
      if (route.request().postDataJSON().cmd !== "update_check") return route.fallback();
      await route.fulfill({ contentType: "application/json", body: JSON.stringify(answers.shift()) });
    });
    await s.open();
    await page.locator(".update-banner", { hasText: "Update 9.9.9 bereit" }).waitFor();

    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Einstellungen" }).click();
    const line = page.locator(".update-setting");
    await line.getByText(/Version 9\.9\.9 ist verfügbar\./).waitFor();
    await line.getByRole("button", { name: "Updates suchen" }).click();
    const failure = line.getByRole("alert");
    await failure.waitFor();
    assert.equal(
      await failure.innerText(),
      "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.",
    );
    assert.ok(await onTop(failure));
    assert.ok(await line.getByRole("button", { name: "Herunterladen & installieren" }).isEnabled(), "the update stays found");
    assert.deepEqual(s.consoleErrors, []);
  });
});
