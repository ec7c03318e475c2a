// The articles screen in chromium against the real core: the example articles listed, a search
// and a filter narrowing them, a saved view stored and applied, bulk status changes, and a bulk
// change that the core refuses reaching the error banner with the selection kept.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { loadData, openSession, outputDir, seedExamples, skipReason } from "./session.mjs";

const missing = skipReason();

describe("the articles screen against the core", { skip: missing ?? false }, () => {
  let s;
  let page;
  const rows = () => page.locator(".article-table tbody tr");
  const rowNames = () => page.locator(".article-table tbody strong").allInnerTexts();
  const select = (label) => page.locator(".filter-field", { hasText: label }).locator("select");
  const notice = () => page.locator(".notice span");
  const closeNotice = () => page.getByRole("button", { name: "Hinweis schließen" }).click();
  const stored = () => loadData(s);

  before(async () => {
    s = await openSession();
    page = s.page;
    await seedExamples(s);
    await s.open();
    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Artikel" }).click();
    await page.locator(".article-table").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  test("lists the three example articles, the latest change first", async () => {
    assert.equal(await page.locator(".content h1").innerText(), "Artikel");
    assert.equal(await page.locator(".page-subtitle").innerText(), "3 Artikel erfasst · 3 aktiv");
    assert.equal(await page.locator(".table-toolbar .result-count").innerText(), "3 Treffer");
    const data = await stored();
    assert.deepEqual(await rowNames(), data.articles.map((a) => a.name));
    assert.deepEqual((await rowNames()).slice().sort(), ["Keramikvase", "Vintage Kamera", "Wollmantel marine"]);
    const mantel = rows().filter({ hasText: "Wollmantel marine" });
    assert.deepEqual(
      (await mantel.locator("td").allInnerTexts()).map((t) => t.replace(/\s+/g, " ").trim()),
      ["Wollmantel marine Kleidung", "Online", "Vinted", "28,00 €", "79,00 €", "51,00 € Prognose", ""],
    );
    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, "articles-1280x820.png") });
  });

  test("a search and a filter narrow the list, and resetting brings all back", async () => {
    await page.getByLabel("Artikel suchen").fill("beispiel");
    assert.equal(await rows().count(), 3, "the notes are searched");
    await page.getByLabel("Artikel suchen").fill("KAMERA");
    await page.locator(".table-toolbar .result-count", { hasText: "1 Treffer" }).waitFor();
    assert.deepEqual(await rowNames(), ["Vintage Kamera"]);
    await page.getByRole("button", { name: "Suche löschen" }).click();
    assert.equal(await page.getByLabel("Artikel suchen").inputValue(), "");

    await select("Status").selectOption("Online");
    await page.locator(".table-toolbar .result-count", { hasText: "2 Treffer" }).waitFor();
    assert.deepEqual((await rowNames()).sort(), ["Keramikvase", "Wollmantel marine"]);
    await select("Kategorie").selectOption("Elektronik");
    await page.getByText("Keine passenden Artikel").waitFor();
    await page.getByRole("button", { name: "Filter zurücksetzen" }).click();
    await page.locator(".table-toolbar .result-count", { hasText: "3 Treffer" }).waitFor();
  });

  test("a saved view is stored in the core and applied later", async () => {
    await select("Status").selectOption("Online");
    await select("Kategorie").selectOption("Wohnen");
    await select("Sortieren").selectOption("Name A–Z");
    await page.getByRole("button", { name: "Ansicht speichern" }).click();
    const dialog = page.getByRole("dialog", { name: "Ansicht speichern" });
    await dialog.getByLabel("Name der Ansicht").fill("  Vasen online ");
    await dialog.getByRole("button", { name: "Ansicht speichern" }).click();
    await notice().filter({ hasText: "Ansicht gespeichert." }).waitFor();
    assert.equal(await dialog.count(), 0);
    await page.screenshot({ path: join(outputDir, "articles-saved-view-1280x820.png") });
    const [view] = (await stored()).settings.savedViews;
    assert.deepEqual(
      { ...view, id: "" },
      {
        id: "",
        name: "Vasen online",
        query: "",
        status: "Online",
        platform: "Alle Plattformen",
        category: "Wohnen",
        period: "Jeder Zeitraum",
        sort: "Name A–Z",
      },
    );
    await closeNotice();

    await select("Status").selectOption("Alle Status");
    await select("Kategorie").selectOption("Alle Kategorien");
    await select("Sortieren").selectOption("Zuletzt geändert");
    assert.equal(await rows().count(), 3);
    await page.locator(".saved-view").getByRole("button", { name: "Vasen online", exact: true }).click();
    assert.deepEqual(await rowNames(), ["Keramikvase"]);
    assert.equal(await select("Status").inputValue(), "Online");
    assert.equal(await select("Sortieren").inputValue(), "Name A–Z");

    await page.getByRole("button", { name: "Ansicht Vasen online löschen" }).click();
    await notice().filter({ hasText: "Ansicht gelöscht." }).waitFor();
    assert.equal(await page.locator(".saved-view").count(), 0);
    assert.deepEqual((await stored()).settings.savedViews, []);
    assert.deepEqual(await rowNames(), ["Keramikvase"], "deleting a view leaves the controls as they are");
    await closeNotice();
    await select("Status").selectOption("Alle Status");
    await select("Kategorie").selectOption("Alle Kategorien");
    await select("Sortieren").selectOption("Zuletzt geändert");
  });

  test("a bulk change puts the selected article online, and archiving asks first", async () => {
    await page.getByRole("button", { name: "Sammelaktionen" }).click();
    const panel = page.locator(".bulk-panel");
    await panel.locator(".bulk-option", { hasText: "Vintage Kamera" }).locator("input").check();
    assert.equal(await panel.locator(".result-count").innerText(), "1 ausgewählt");
    await page.screenshot({ path: join(outputDir, "articles-bulk-1280x820.png") });
    await panel.getByRole("button", { name: "Ausgewählte online stellen" }).click();
    await notice().filter({ hasText: "1 Artikel aktualisiert." }).waitFor();
    assert.equal(await panel.locator(".result-count").innerText(), "0 ausgewählt");
    const kamera = (await stored()).articles.find((a) => a.name === "Vintage Kamera");
    assert.equal(kamera.status, "Online");
    assert.equal(await rows().filter({ hasText: "Vintage Kamera" }).locator(".status-pill").innerText(), "Online");
    await closeNotice();

    await panel.getByRole("button", { name: "Alle Treffer auswählen" }).click();
    assert.equal(await panel.getByRole("button", { name: "Ausgewählte online stellen" }).isDisabled(), true);
    await panel.getByRole("button", { name: "Ausgewählte archivieren" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Sammelarchivierung bestätigen" });
    assert.equal(await confirm.locator("p").innerText(), "3 Artikel archivieren? Sie bleiben im Verlauf und Backup.");
    await confirm.getByRole("button", { name: "Archivieren" }).click();
    await notice().filter({ hasText: "3 Artikel aktualisiert." }).waitFor();
    assert.equal(await confirm.count(), 0);
    assert.deepEqual(
      (await stored()).articles.map((a) => a.status),
      ["Archiviert", "Archiviert", "Archiviert"],
    );
    assert.equal(await page.locator(".page-subtitle").innerText(), "3 Artikel erfasst · 0 aktiv");
    await closeNotice();
  });

  test("a bulk change the core refuses shows its text in the banner and keeps the selection", async () => {
    const id = (await stored()).articles.find((a) => a.name === "Keramikvase").id;
    assert.ok("ok" in (await s.core.call("change_status", { id, status: "Im Bestand" })));
    await page.reload();
    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Artikel" }).click();
    await page.getByRole("button", { name: "Sammelaktionen" }).click();
    const panel = page.locator(".bulk-panel");
    await panel.locator(".bulk-option", { hasText: "Keramikvase" }).locator("input").check();
    // Another window puts the vase online meanwhile; the page still shows it in stock.
    assert.ok("ok" in (await s.core.call("change_status", { id, status: "Online" })));
    await panel.getByRole("button", { name: "Ausgewählte online stellen" }).click();
    const banner = page.locator(".error-banner");
    await banner.waitFor();
    assert.equal(await banner.locator("span").innerText(), "Dieser Statuswechsel ist nicht erlaubt.");
    assert.equal(await panel.locator(".result-count").innerText(), "1 ausgewählt");
    assert.equal(await page.locator(".notice").count(), 0);
    assert.deepEqual(s.consoleErrors, []);
  });
});
