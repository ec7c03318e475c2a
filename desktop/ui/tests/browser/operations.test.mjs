// The expenses and tasks pages in chromium against the real core: an expense refused by the form
// (also for a title too long in the store's bytes), saved, changed and deleted; a task with an
// article saved overdue, completed and reopened.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { loadData as coreData, onboarded, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();

const pad = (n) => String(n).padStart(2, "0");
/** A local calendar date `days` away from today, as the page's date inputs take it. */
function localDate(days) {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}
const german = (date) => date.split("-").reverse().join(".");

describe("expenses and tasks against the core", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    assert.ok("ok" in (await s.core.call("update_settings", { patch: onboarded })));
    assert.ok("ok" in (await s.core.call("insert_examples")));
    const january = { title: "Klebeband", category: "Material", amountCents: 500, incurredAt: "2025-01-20", note: "" };
    assert.ok("ok" in (await s.core.call("save_expense", { id: null, input: january })));
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  const notice = () => page.locator(".notice span");
  async function expectNotice(text) {
    await page.locator(".notice span", { hasText: text }).waitFor();
    await page.getByRole("button", { name: "Hinweis schließen" }).click();
  }

  test("an expense is checked by the form as the store counts, saved, changed and deleted", async () => {
    await page.getByRole("navigation").getByRole("button", { name: "Betriebsausgaben" }).click();
    await page.locator(".operation-row", { hasText: "Klebeband" }).waitFor();
    await page.getByRole("button", { name: "Ausgabe erfassen" }).click();
    const form = page.locator("form.operation-form");
    await form.getByRole("heading", { name: "Neue Ausgabe" }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.id), "expense-title");
    assert.equal(await form.getByLabel("Kategorie").inputValue(), "Sonstiges");
    assert.equal(await form.getByLabel("Datum").inputValue(), localDate(0));

    // The form refuses an amount of 0 itself; nothing reaches the core.
    await form.getByLabel("Bezeichnung").fill("  Versandkartons ");
    await form.getByLabel("Kategorie").selectOption("Material");
    await form.getByLabel("Betrag in €").fill("0,00");
    await form.getByRole("button", { name: "Speichern" }).click();
    assert.equal(await form.getByRole("alert").innerText(), "Betrag muss zwischen 0,01 € und 1.000.000.000,00 € liegen.");
    assert.equal((await coreData(s)).expenses.length, 1);

    // Correcting the amount takes the line away.
    await form.getByLabel("Betrag in €").fill(" 12,50 € ");
    await form.getByRole("alert").waitFor({ state: "detached" });

    // 100 umlauts are 200 bytes, more than the store's 160: the form counts as the store does.
    await form.getByLabel("Bezeichnung").fill("ä".repeat(100));
    await form.getByRole("button", { name: "Speichern" }).click();
    assert.equal(await form.getByRole("alert").innerText(), "Bezeichnung ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt).");
    assert.equal((await coreData(s)).expenses.length, 1);
    assert.equal(await form.getByLabel("Betrag in €").inputValue(), " 12,50 € ", "the form keeps its input");
    const banner = page.locator(".error-banner");
    assert.equal(await banner.count(), 0);

    await form.getByLabel("Bezeichnung").fill("  Versandkartons ");
    await form.getByLabel("Datum").fill("2025-03-14");
    await form.getByLabel("Notiz").fill("20 Stück");
    await form.getByRole("button", { name: "Speichern" }).click();
    await expectNotice("Ausgabe erfasst.");
    assert.equal(await form.count(), 0, "a saved form closes");
    assert.equal(await banner.count(), 0);

    const [stored] = (await coreData(s)).expenses.filter((e) => e.title !== "Klebeband");
    assert.deepEqual(
      { title: stored.title, category: stored.category, amountCents: stored.amountCents, incurredAt: stored.incurredAt, note: stored.note },
      { title: "Versandkartons", category: "Material", amountCents: 1250, incurredAt: "2025-03-14", note: "20 Stück" },
    );
    const row = page.locator(".operation-row", { hasText: "Versandkartons" });
    assert.equal(await row.locator("small").innerText(), "14.03.2025 · Material · 20 Stück");
    assert.equal(await row.locator(".mono").innerText(), "12,50\u00a0€");
    const figures = () => page.locator(".operations-metrics .metric-value").allInnerTexts();
    assert.deepEqual(await figures(), ["17,50\u00a0€", "2", "Material"]);
    assert.equal(await page.locator(".metric-primary small").innerText(), "Gesamter Zeitraum");
    assert.deepEqual(await page.locator(".month-picker option").allInnerTexts(), ["Alle", "März 2025", "Januar 2025"]);
    await page.locator(".month-picker select").selectOption("2025-03");
    assert.equal(await page.locator(".metric-primary small").innerText(), "2025-03");
    assert.deepEqual(await figures(), ["12,50\u00a0€", "1", "Material"]);
    assert.equal(await page.locator(".operation-row", { hasText: "Klebeband" }).count(), 0);

    await row.getByRole("button", { name: "Versandkartons bearbeiten" }).click();
    await form.getByRole("heading", { name: "Ausgabe bearbeiten" }).waitFor();
    assert.equal(await form.getByLabel("Betrag in €").inputValue(), "12,50");
    await form.getByLabel("Betrag in €").fill("13");
    await form.getByLabel("Kategorie").selectOption("Fahrt");
    await form.getByRole("button", { name: "Speichern" }).click();
    await expectNotice("Ausgabe aktualisiert.");
    assert.equal(await row.locator(".mono").innerText(), "13,00\u00a0€");
    assert.deepEqual(await page.locator(".breakdown-row").allInnerTexts(), ["Fahrt\n13,00\u00a0€"]);
    const changed = (await coreData(s)).expenses.find((e) => e.id === stored.id);
    assert.equal(changed.amountCents, 1300);
    assert.equal(changed.category, "Fahrt");

    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, "expenses-1280x820.png") });

    await row.getByRole("button", { name: "Versandkartons löschen" }).click();
    const confirm = row.locator(".operation-confirm");
    assert.match(await confirm.innerText(), /Ausgabe endgültig löschen\?/);
    await confirm.getByRole("button", { name: "Löschen" }).click();
    await expectNotice("Ausgabe gelöscht.");
    // The period stays on the month that no longer has expenses, and the select still names it.
    await page.getByRole("heading", { name: "Keine Ausgaben erfasst" }).waitFor();
    assert.deepEqual(await page.locator(".month-picker option").allInnerTexts(), ["Alle", "März 2025", "Januar 2025"]);
    assert.equal(await page.locator(".month-picker option:checked").innerText(), "März 2025");
    assert.deepEqual((await coreData(s)).expenses.map((e) => e.title), ["Klebeband"]);
    assert.deepEqual(s.consoleErrors, []);
  });

  test("a task with an article is saved overdue, completed and reopened", async () => {
    const article = (await coreData(s)).articles[0];
    const yesterday = localDate(-1);
    await page.getByRole("navigation").getByRole("button", { name: "Aufgaben" }).click();
    await page.getByRole("heading", { name: "Alles erledigt" }).waitFor();
    await page.getByRole("button", { name: "Aufgabe erstellen" }).click();
    const form = page.locator("form.operation-form");
    await form.getByRole("heading", { name: "Neue Aufgabe" }).waitFor();
    await form.getByRole("button", { name: "Speichern" }).click();
    assert.equal(await form.getByRole("alert").innerText(), "Aufgabe fehlt.");

    await form.getByLabel("Was ist zu tun?").fill(" Paket versenden ");
    await form.getByLabel("Artikel").selectOption(article.id);
    await form.getByLabel("Fällig am").fill(yesterday);
    await form.getByRole("button", { name: "Speichern" }).click();
    await expectNotice("Aufgabe erstellt.");

    const row = page.locator(".operation-row", { hasText: "Paket versenden" });
    assert.equal(await row.locator("small").innerText(), `Fällig ${german(yesterday)} · ${article.name}`);
    assert.equal(await row.locator(".operation-overdue").innerText(), "Überfällig");
    assert.equal(await row.getByRole("button", { name: "Artikel öffnen" }).count(), 1);
    assert.deepEqual(await page.locator(".operations-metrics .metric-value").allInnerTexts(), ["1", "1", "0"]);
    const [stored] = (await coreData(s)).tasks;
    assert.deepEqual(
      { title: stored.title, articleId: stored.articleId, dueAt: stored.dueAt, completedAt: stored.completedAt },
      { title: "Paket versenden", articleId: article.id, dueAt: yesterday, completedAt: "" },
    );
    await page.screenshot({ path: join(outputDir, "tasks-1280x820.png") });

    await row.getByRole("button", { name: "Als erledigt markieren" }).click();
    await expectNotice("Aufgabe erledigt.");
    await page.getByRole("heading", { name: "Alles erledigt" }).waitFor();
    assert.deepEqual(await page.locator(".operations-metrics .metric-value").allInnerTexts(), ["0", "0", "1"]);
    assert.notEqual((await coreData(s)).tasks[0].completedAt, "");

    await page.locator(".month-picker select").selectOption("done");
    const done = page.locator(".operation-row.operation-done", { hasText: "Paket versenden" });
    await done.waitFor();
    assert.equal(await done.locator(".operation-overdue").count(), 0, "a done task is not overdue");
    await done.getByRole("button", { name: "Wieder öffnen" }).click();
    await expectNotice("Aufgabe wieder geöffnet.");
    await page.getByRole("heading", { name: "Keine Aufgaben" }).waitFor();
    assert.equal((await coreData(s)).tasks[0].completedAt, "");
    assert.equal(await notice().count(), 0);
    assert.deepEqual(s.consoleErrors, []);
  });
});
