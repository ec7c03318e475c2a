// An example article carried through its sale in the built page against the real core: the sale
// form with its local date and a refused amount, the shipment with a failure in the banner and its
// correction, the return, a second sale and its cancellation, each checked in the reloaded data.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { loadData, openSession, outputDir, seedExamples, skipReason } from "./session.mjs";

const missing = skipReason();

// Half past midnight in Berlin is still the previous day in UTC; the forms propose Berlin's day.
const AFTER_LOCAL_MIDNIGHT = new Date("2026-03-15T23:30:00Z");

describe("sale, shipment, return and cancellation against the core", { skip: missing ?? false }, () => {
  let s;
  let page;
  let articleId;

  const data = () => loadData(s);
  const salesOf = async () => (await data()).sales.filter((sale) => sale.articleId === articleId);
  const article = async () => (await data()).articles.find((a) => a.id === articleId);
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  const notice = () => page.locator(".notice span");
  const closeNotice = async () => {
    await page.getByRole("button", { name: "Hinweis schließen" }).click();
    await page.locator(".notice").waitFor({ state: "detached" });
  };
  const field = (dialog, label) => dialog.getByLabel(label, { exact: true });
  const openDrawerFromOverview = async () => {
    await page.getByRole("button", { name: "Übersicht" }).click();
    await page.locator(".recent-row", { hasText: "Vintage Kamera" }).first().click();
    await drawer().waitFor();
  };

  before(async () => {
    s = await openSession();
    page = s.page;
    await seedExamples(s);
    articleId = (await data()).articles.find((a) => a.name === "Vintage Kamera").id;
    const cdp = await s.context.newCDPSession(page);
    await cdp.send("Emulation.setTimezoneOverride", { timezoneId: "Europe/Berlin" });
    await page.clock.setFixedTime(AFTER_LOCAL_MIDNIGHT);
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  test("the sale form proposes the local date and the planned price, refuses three decimals and records the sale", async () => {
    await openDrawerFromOverview();
    await drawer().getByRole("button", { name: "Verkauf erfassen" }).click();
    const form = page.getByRole("dialog", { name: "Verkauf erfassen" });
    await form.waitFor();
    assert.equal(await drawer().count(), 0, "the drawer closes when the sale form opens");
    assert.equal(await field(form, "Verkaufsdatum").inputValue(), "2026-03-16");
    assert.equal(await field(form, "Verkaufspreis").inputValue(), "125,00");
    assert.equal(await field(form, "Plattformgebühren").inputValue(), "0,00");

    await field(form, "Plattformgebühren").fill("3,505");
    await form.getByRole("button", { name: "Verkauf speichern" }).click();
    const message = form.locator(".field-error");
    await message.waitFor();
    assert.deepEqual(await message.allInnerTexts(), ["Betrag mit höchstens zwei Nachkommastellen eingeben."]);
    assert.equal(await field(form, "Plattformgebühren").getAttribute("aria-invalid"), "true");
    assert.deepEqual(await salesOf(), [], "nothing reached the core");

    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, "sale-form-1280x820.png") });

    await field(form, "Plattformgebühren").fill("3,50");
    await message.waitFor({ state: "detached" });
    await field(form, "Käufer-Versandanteil").fill("4.99");
    await field(form, "Notiz").fill("Abholung am Samstag");
    await form.getByRole("button", { name: "Verkauf speichern" }).click();
    await notice().waitFor();
    assert.equal(await notice().innerText(), "Verkauf erfasst.");
    assert.equal(await form.count(), 0);
    assert.equal(await page.locator(".error-banner").count(), 0);

    const [sale] = await salesOf();
    assert.deepEqual(
      [sale.status, sale.soldAt, sale.salePriceCents, sale.buyerShippingCents, sale.platformFeesCents, sale.ownShippingCents, sale.otherCostsCents, sale.note],
      ["active", "2026-03-16", 12500, 499, 350, 0, 0, "Abholung am Samstag"],
    );
    assert.equal((await article()).status, "Verkauft");
    await closeNotice();
  });

  test("the shipment form proposes the local date, refuses an empty date itself and records the shipment", async () => {
    await openDrawerFromOverview();
    await drawer().getByRole("button", { name: "Weiter zu Bezahlt" }).click();
    await drawer().getByRole("button", { name: "Versand erfassen" }).click();
    const form = page.getByRole("dialog", { name: "Versand erfassen" });
    await form.waitFor();
    assert.equal(await field(form, "Versanddatum").inputValue(), "2026-03-16");

    await field(form, "Versanddatum").fill("");
    await form.getByRole("button", { name: "Versand speichern" }).click();
    const message = form.locator(".field-error");
    await message.waitFor();
    assert.equal(await message.innerText(), "Versanddatum fehlt.");
    assert.equal(await field(form, "Versanddatum").getAttribute("aria-invalid"), "true");
    assert.equal(await form.count(), 1, "the form stays open with its input");
    assert.equal(await field(form, "Versanddatum").inputValue(), "");
    assert.equal((await salesOf())[0].shippedAt, "", "nothing reached the core");
    await page.screenshot({ path: join(outputDir, "shipment-form-1280x820.png") });

    await field(form, "Versanddatum").fill("2026-03-16");
    await field(form, "Versanddienst").fill("  DHL ");
    await field(form, "Sendungsnummer").fill(" 00340434 ");
    await form.getByRole("button", { name: "Versand speichern" }).click();
    await form.waitFor({ state: "detached" });
    assert.equal(await notice().innerText(), "Versand gespeichert.");
    assert.equal(await page.locator(".error-banner").count(), 0);
    await drawer().locator(".status-pill", { hasText: "Versendet" }).first().waitFor();

    const [sale] = await salesOf();
    assert.deepEqual([sale.shippedAt, sale.shippingCarrier, sale.trackingNumber], ["2026-03-16", "DHL", "00340434"]);
    assert.equal((await article()).status, "Versendet");

    await drawer().getByRole("button", { name: "Versand bearbeiten" }).click();
    const edit = page.getByRole("dialog", { name: "Versand bearbeiten" });
    await edit.waitFor();
    assert.deepEqual(
      [await field(edit, "Versanddatum").inputValue(), await field(edit, "Versanddienst").inputValue(), await field(edit, "Sendungsnummer").inputValue()],
      ["2026-03-16", "DHL", "00340434"],
    );
    await edit.getByRole("button", { name: "Abbrechen" }).click();
    await edit.waitFor({ state: "detached" });
    await closeNotice();
  });

  test("a return with an empty note ends the sale and the drawer below shows it", async () => {
    await drawer().getByRole("button", { name: "Rückgabe erfassen" }).click();
    const dialog = page.getByRole("dialog", { name: "Rückgabe erfassen" });
    await dialog.waitFor();
    assert.equal(
      await dialog.locator(".dialog-body p").innerText(),
      "Der Verkauf vom 16.03.2026 wird als retourniert markiert. Er bleibt im Verlauf und zählt nicht mehr als realisierter Umsatz.",
    );
    await page.screenshot({ path: join(outputDir, "return-dialog-1280x820.png") });
    await dialog.getByRole("button", { name: "Rückgabe bestätigen" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await notice().innerText(), "Rückgabe dokumentiert.");
    await drawer().locator(".sale-state.returned").waitFor();
    assert.equal(await drawer().locator(".detail-heading .status-pill").innerText(), "Retourniert");

    const [sale] = await salesOf();
    assert.equal(sale.status, "returned");
    assert.equal((await article()).status, "Retourniert");
    const last = (await data()).history.filter((h) => h.articleId === articleId && h.kind === "Retourniert");
    assert.deepEqual(last.map((h) => h.detail), [""]);
    await closeNotice();
  });

  test("a second sale of the returned article is cancelled with a note", async () => {
    await drawer().getByRole("button", { name: "Verkauf erfassen" }).click();
    const form = page.getByRole("dialog", { name: "Verkauf erfassen" });
    await form.waitFor();
    await field(form, "Verkaufspreis").fill("110");
    await form.getByRole("button", { name: "Verkauf speichern" }).click();
    await form.waitFor({ state: "detached" });
    assert.equal(await notice().innerText(), "Verkauf erfasst.");
    await closeNotice();

    await openDrawerFromOverview();
    await drawer().getByRole("button", { name: "Verkauf stornieren" }).click();
    const dialog = page.getByRole("dialog", { name: "Verkauf stornieren" });
    await dialog.waitFor();
    assert.match(await dialog.locator(".dialog-body p").innerText(), /^Der Verkauf vom 16\.03\.2026 wird als storniert markiert\./);
    await field(dialog, "Grund oder Hinweis").fill(" Käufer meldet sich nicht ");
    await dialog.getByRole("button", { name: "Stornierung bestätigen" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await notice().innerText(), "Verkauf storniert.");
    await drawer().locator(".detail-heading .status-pill", { hasText: "Storniert" }).waitFor();

    const sales = await salesOf();
    assert.deepEqual(
      sales.map((sale) => [sale.status, sale.salePriceCents]),
      [
        ["cancelled", 11000],
        ["returned", 12500],
      ],
    );
    assert.equal((await article()).status, "Storniert");
    const cancelled = (await data()).history.filter((h) => h.articleId === articleId && h.kind === "Storniert");
    assert.deepEqual(cancelled.map((h) => h.detail), [" Käufer meldet sich nicht "]);
    // The fake clock is installed through eval, which the page's policy reports; nothing else may.
    assert.deepEqual(s.consoleErrors.filter((text) => !/'script-src'/.test(text)), []);
  });
});
