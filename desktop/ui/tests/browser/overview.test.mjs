// The overview and the analysis in chromium against the real core: the example articles, one
// sale, one cancelled sale and one expense of the current month give known figures on both
// screens, and the overview's rows lead to the articles and the drawer.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { onboarded, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();

const NBSP = "\u00a0";
const euro = (text) => `${text}${NBSP}€`;

async function call(core, cmd, args) {
  const answer = await core.call(cmd, args);
  assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

function saleInput(articleId, soldAt, salePriceCents) {
  return { articleId, soldAt, salePriceCents, buyerShippingCents: 0, platformFeesCents: 0, ownShippingCents: 0, otherCostsCents: 0, note: "" };
}

describe("overview and analysis with example data", { skip: missing ?? false }, () => {
  let s;
  before(async () => {
    s = await openSession();
    const { core } = s;
    await call(core, "update_settings", { patch: onboarded });
    await call(core, "insert_examples", {});
    const { articles } = await call(core, "load_data", {});
    const byName = (name) => articles.find((a) => a.name === name).id;
    // The month of the figures is the local month of the browser, which runs in this process's
    // zone; the dates below lie in it.
    const now = new Date();
    const today = [now.getFullYear(), now.getMonth() + 1, now.getDate()].map((n) => String(n).padStart(2, "0")).join("-");
    // Wollmantel: 79,00 € sold, 28,00 € bought. Keramikvase: sold and cancelled, so it counts nowhere.
    await call(core, "record_sale", { input: saleInput(byName("Wollmantel marine"), today, 7900) });
    const vase = await call(core, "record_sale", { input: saleInput(byName("Keramikvase"), today, 3400) });
    await call(core, "cancel_sale", { saleId: vase.id, note: "Käufer abgesprungen" });
    await call(core, "save_expense", { id: null, input: { title: "Kartons", category: "Material", amountCents: 1000, incurredAt: today, note: "" } });
    await s.open();
    await s.page.locator(".overview-page").waitFor();
    await mkdir(outputDir, { recursive: true });
  });
  after(async () => {
    await s?.close();
  });

  test("the overview shows the month's result, the tied-up capital, the counts and the steps", async () => {
    const { page } = s;
    assert.deepEqual(await page.locator(".metric-value").allInnerTexts(), [euro("41,00"), euro("61,00"), "0 / 1 / 1"]);
    assert.equal(await page.locator(".bar").count(), 6);
    const current = page.locator(".bar-column").last().locator(".bar");
    assert.equal(await current.evaluate((bar) => bar.style.height), "100%");
    assert.match(await current.getAttribute("title"), new RegExp(`: ${euro("41,00")}$`));
    const steps = await page.locator(".step-row strong").allInnerTexts();
    assert.deepEqual(steps, ["1 Artikel warten auf ein Inserat", "0 Artikel bezahlt, noch nicht versendet", "0 eigene Aufgaben offen"]);
    const recent = page.locator(".recent-row");
    assert.equal(await recent.count(), 5);
    assert.equal(await recent.first().locator("strong").innerText(), "Keramikvase");
    assert.equal(await recent.first().locator("small").innerText(), "Storniert: Käufer abgesprungen");
    await page.waitForFunction(() => document.fonts.status === "loaded");
    await page.screenshot({ path: join(outputDir, "overview-1280x820.png") });
  });

  test("a recent row opens the article drawer and a step row the articles", async () => {
    const { page } = s;
    await page.locator(".recent-row").first().click();
    const drawer = page.getByRole("dialog", { name: "Artikeldetails" });
    await drawer.waitFor();
    await drawer.getByText("Keramikvase").first().waitFor();
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });
    await page.locator(".step-row", { hasText: "warten auf ein Inserat" }).click();
    await page.locator(".breadcrumb strong", { hasText: "Artikel" }).waitFor();
    await page.getByRole("button", { name: "Übersicht" }).click();
    await page.locator(".overview-page").waitFor();
  });

  test("the analysis shows the month's figures, its breakdowns and the stock age", async () => {
    const { page } = s;
    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Auswertung" }).click();
    await page.locator(".analysis-page").waitFor();
    assert.match(await page.locator(".period-heading span").innerText(), /^1 Verkauf$/);
    assert.deepEqual(await page.locator(".metric-value").allInnerTexts(), [euro("79,00"), euro("38,00"), euro("41,00")]);
    assert.equal(await page.locator(".analytics-metrics small").nth(1).innerText(), `${euro("28,00")} Verkaufskosten · ${euro("10,00")} Betrieb`);
    assert.equal(await page.locator(".analysis-page .empty-state").count(), 0);
    const panels = page.locator(".analytics-grid > .panel");
    assert.equal(await panels.nth(0).locator("h2").innerText(), "Nach Plattform");
    assert.deepEqual(await panels.nth(0).locator(".breakdown-row strong").allInnerTexts(), ["Vinted"]);
    assert.deepEqual(await panels.nth(1).locator(".breakdown-row strong").allInnerTexts(), ["Kleidung"]);
    assert.equal(await panels.nth(1).locator(".breakdown-row .mono").innerText(), euro("51,00"));
    assert.deepEqual(await page.locator(".age-panel .breakdown-row .mono").allInnerTexts(), ["1", "0", "0"]);
    assert.equal(await page.locator(".month-picker option").count(), 1);
    await page.waitForFunction(() => document.fonts.status === "loaded");
    await page.screenshot({ path: join(outputDir, "analysis-1280x820.png") });
    assert.deepEqual(await page.evaluate(() => window.__QUORVEL_VIOLATIONS__), []);
    assert.deepEqual(s.consoleErrors, []);
  });
});
