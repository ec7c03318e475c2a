// The backups page in chromium against the real core, whose file dialogs answer from a queue:
// a cancelled export shows nothing, an export shows its path, a broken file and a failed
// confirmation reach the banner, and a backup file is previewed and restored over changed data.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { loadData as coreData, onboarded, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();

describe("backups against the core", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;
  const commands = [];
  before(async () => {
    files = await mkdtemp(join(tmpdir(), "quorvel-ui-backups-"));
    s = await openSession();
    page = s.page;
    page.on("request", (r) => {
      if (r.url().endsWith("/__invoke__")) commands.push(JSON.parse(r.postData()).cmd);
    });
    assert.ok("ok" in (await s.core.call("update_settings", { patch: onboarded })));
    assert.ok("ok" in (await s.core.call("insert_examples")));
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.getByRole("navigation").getByRole("button", { name: "Backups" }).click();
    await page.getByRole("heading", { name: "Backups & Export" }).waitFor();
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  /** Clicks a button whose command opens a file dialog and waits until the page has its answer. */
  async function clickAndAnswer(name, cmd) {
    const answered = page.waitForResponse((r) => r.url().endsWith("/__invoke__") && r.request().postData().includes(`"${cmd}"`));
    await page.getByRole("button", { name }).click();
    await answered;
    await page.waitForFunction((label) => {
      const b = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === label);
      return b && !b.disabled;
    }, name);
  }

  test("a cancelled export shows nothing; an export shows its path and the last one wins", async () => {
    const articles = (await coreData(s)).articles.length;
    assert.equal(
      await page.locator(".backup-fine").innerText(),
      `Backups werden niemals automatisch gelöscht. Externe Backup-Ordner liegen in deiner Verantwortung. ${articles} Artikel sind derzeit in der App gespeichert.`,
    );

    s.core.queueDialog(null);
    commands.length = 0;
    await clickAndAnswer("JSON exportieren", "export_file");
    assert.deepEqual(commands, ["export_file"], "a cancelled dialog reloads nothing");
    assert.equal(await page.locator(".notice").count(), 0);
    assert.equal(await page.locator(".error-banner").count(), 0);
    assert.equal(await page.locator(".saved-path").count(), 0);

    const json = join(files, "sicherung.json");
    s.core.queueDialog(json);
    await page.getByRole("button", { name: "JSON exportieren" }).click();
    await page.locator(".notice span", { hasText: "JSON-Backup exportiert." }).waitFor();
    const saved = page.locator(".saved-path").first();
    assert.equal(await saved.innerText(), `Gespeichert unter: ${json}`);
    assert.equal(await saved.locator("strong").innerText(), json);
    assert.equal(JSON.parse(await readFile(json, "utf8")).articles.length, articles);

    const csv = join(files, "ausgaben.csv");
    s.core.queueDialog(csv);
    await page.getByRole("button", { name: "Ausgaben exportieren" }).click();
    await page.locator(".saved-path strong", { hasText: csv }).waitFor();
    assert.equal(await page.locator(".notice span").innerText(), "CSV exportiert.");

    // A later cancel keeps the path of the last export.
    await page.getByRole("button", { name: "Hinweis schließen" }).click();
    s.core.queueDialog(null);
    await clickAndAnswer("Artikel exportieren", "export_file");
    assert.equal(await page.locator(".saved-path strong").innerText(), csv);
    assert.equal(await page.locator(".notice").count(), 0);
  });

  test("a file that fails its check reaches the banner and opens no preview", async () => {
    const broken = join(files, "kaputt.json");
    await writeFile(broken, "{");
    s.core.queueDialog(broken);
    const expected = await s.core.call("preview_import");
    assert.ok("err" in expected, "the core refuses the broken file");

    s.core.queueDialog(broken);
    await page.getByRole("button", { name: "Import prüfen" }).click();
    const banner = page.locator(".error-banner");
    await banner.waitFor();
    assert.equal(await banner.locator("span").innerText(), expected.err);
    assert.equal(await page.getByRole("dialog").count(), 0);
    await page.getByRole("button", { name: "Fehler schließen" }).click();
  });

  test("a failed confirmation keeps the preview open with the store's message", async () => {
    const json = join(files, "sicherung.json");
    s.core.queueDialog(json);
    await page.getByRole("button", { name: "Import prüfen" }).click();
    const dialog = page.getByRole("dialog", { name: "Importvorschau" });
    await dialog.waitFor();
    // Another caller consumes the checked file first, so the page's confirmation finds none.
    assert.ok("ok" in (await s.core.call("confirm_import")));
    await dialog.getByRole("button", { name: "Import bestätigen" }).click();
    const banner = page.locator(".error-banner");
    await banner.waitFor();
    assert.equal(await banner.locator("span").innerText(), "Bitte zuerst eine Datei prüfen");
    assert.equal(await dialog.count(), 1);
    assert.equal(await page.locator(".saved-path", { hasText: "Sicherheitskopie" }).count(), 0);
    await dialog.getByRole("button", { name: "Abbrechen" }).click();
    assert.equal(await dialog.count(), 0);
    await page.getByRole("button", { name: "Fehler schließen" }).click();
  });

  test("a backup file is previewed and restored over changed data", async () => {
    const before = await coreData(s);
    const json = join(files, "sicherung.json");
    // Change the books after the export: the restore must bring back the exported state.
    const extra = { title: "Regal", category: "Lager", amountCents: 4200, incurredAt: "2025-02-01", note: "" };
    assert.ok("ok" in (await s.core.call("save_expense", { id: null, input: extra })));

    s.core.queueDialog(json);
    commands.length = 0;
    await page.getByRole("button", { name: "Import prüfen" }).click();
    const dialog = page.getByRole("dialog", { name: "Importvorschau" });
    await dialog.waitFor();
    assert.deepEqual(commands, ["preview_import"], "the check reloads nothing");
    const counts = dialog.locator(".dialog-body p").first();
    assert.equal(
      await counts.innerText(),
      `Diese Datei enthält ${before.articles.length} Artikel, ${before.sales.length} Verkaufsvorgänge, ` +
        `${before.expenses.length} Betriebsausgaben, ${before.tasks.length} Aufgaben und ${before.history.length} Verlaufseinträge.`,
    );
    assert.equal(await counts.locator("strong").count(), 5);
    const exportedAt = JSON.parse(await readFile(json, "utf8")).exportedAt;
    const d = new Date(exportedAt);
    const day = `${String(d.getDate()).padStart(2, "0")}.${String(d.getMonth() + 1).padStart(2, "0")}.${d.getFullYear()}`;
    assert.equal(
      await dialog.locator(".dialog-body p").nth(1).innerText(),
      `Exportiert am ${day}. Beim Import werden die aktuellen Daten ersetzt. Die App erstellt vorher eine Sicherheitskopie.`,
    );
    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, "backups-preview-1280x820.png") });

    await dialog.getByRole("button", { name: "Import bestätigen" }).click();
    await page.locator(".notice span", { hasText: "Import abgeschlossen." }).waitFor();
    assert.equal(await dialog.count(), 0, "a successful restore closes the preview");
    const copyLine = page.locator(".saved-path", { hasText: "Sicherheitskopie der vorherigen Daten: " });
    await copyLine.waitFor();
    assert.ok((await copyLine.locator("strong").innerText()).length > 0);
    assert.deepEqual(
      (await coreData(s)).expenses.map((e) => e.title),
      before.expenses.map((e) => e.title),
      "the expense saved after the export is gone",
    );
    assert.match(await page.locator(".backup-fine").innerText(), new RegExp(` ${before.articles.length} Artikel sind derzeit`));
    await page.screenshot({ path: join(outputDir, "backups-1280x820.png") });
    assert.deepEqual(s.consoleErrors, []);
  });

  test("leaving the page drops the path lines", async () => {
    await page.getByRole("navigation").getByRole("button", { name: "Aufgaben" }).click();
    await page.getByRole("navigation").getByRole("button", { name: "Backups" }).click();
    await page.getByRole("heading", { name: "Backups & Export" }).waitFor();
    assert.equal(await page.locator(".saved-path").count(), 0);
  });
});
