// The article form and drawer in the built page against the real core: a new article refused for
// a missing name and then created, a name too long in bytes refused by the form and a link the
// store refuses reaching the banner, an edit that keeps the status, and the drawer moving the
// article on and archiving it.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { loadData, onboarded as onboardedBook, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();

// A second platform besides Vinted, so the form offers a choice.
const onboarded = { ...onboardedBook, platforms: ["Vinted", "Etsy"] };

describe("article form and drawer against the core", { skip: missing ?? false }, () => {
  let s;
  let page;

  const data = () => loadData(s);
  const stored = async () => (await data()).articles.find((a) => a.name === "Wollmantel marine");
  const field = (dialog, label) => dialog.getByLabel(label, { exact: true });
  const errorUnder = (dialog, label) =>
    dialog.locator(".field", { has: page.getByLabel(label, { exact: true }) }).locator(".field-error");
  const isFocused = (locator) => locator.evaluate((el) => el === document.activeElement);
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  const expectNotice = async (text) => {
    const notice = page.locator(".notice");
    await notice.locator("span", { hasText: text }).waitFor();
    await page.getByRole("button", { name: "Hinweis schließen" }).click();
    await notice.waitFor({ state: "detached" });
  };
  const openDrawer = async () => {
    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Artikel" }).click();
    await page.locator(".table-link", { hasText: "Wollmantel marine" }).click();
    await drawer().waitFor();
  };
  const shot = async (name) => {
    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: join(outputDir, name) });
  };

  before(async () => {
    s = await openSession();
    page = s.page;
    const answer = await s.core.call("update_settings", { patch: onboarded });
    assert.ok("ok" in answer, JSON.stringify(answer));
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  test("a new article is refused without a name, then created with its amounts in cents", async () => {
    await page.locator(".topbar").getByRole("button", { name: "Artikel erfassen" }).click();
    const form = page.getByRole("dialog", { name: "Artikel erfassen" });
    await form.waitFor();
    assert.ok(await isFocused(field(form, "Name")), "the name has the focus when the form opens");
    assert.equal(await form.locator(".form-footer .form-hint").innerText(), "Startet im Bestand");
    assert.deepEqual(await field(form, "Plattform").locator("option").allTextContents(), [
      "Keine Plattform",
      "Vinted",
      "Etsy",
      "eBay",
      "Kleinanzeigen",
      "Amazon",
      "Flohmarkt",
      "Andere",
    ]);

    await field(form, "Name").fill("   ");
    await field(form, "Einkaufspreis").fill("12,5");
    await form.getByRole("button", { name: "Artikel speichern" }).click();
    await errorUnder(form, "Name").waitFor();
    assert.equal(await errorUnder(form, "Name").innerText(), "Name fehlt.");
    assert.equal(await field(form, "Name").getAttribute("aria-invalid"), "true");
    assert.ok(await isFocused(field(form, "Name")), "the focus moves to the failing name");
    assert.equal((await data()).articles.length, 0, "nothing was sent");

    await field(form, "Name").fill("Wollmantel marine");
    await errorUnder(form, "Name").waitFor({ state: "detached" });
    await field(form, "Kategorie").fill("Kleidung");
    await field(form, "Plattform").selectOption("Vinted");
    await field(form, "SKU / interne Kennung").fill("WM-01");
    await field(form, "Quell- oder Angebotslink").fill("https://example.org/mantel");
    await field(form, "Einkaufsdatum").fill("2026-03-01");
    await field(form, "Geplanter Verkaufspreis").fill(" 45 ");
    await field(form, "Verpackung").fill("1.20");
    await field(form, "Notizen").fill("Knopf fehlt");
    await shot("article-form.png");
    await form.getByRole("button", { name: "Artikel speichern" }).click();
    await expectNotice("Artikel erfasst.");
    assert.equal(await form.count(), 0);

    const article = await stored();
    assert.ok(article, "the core holds the new article");
    assert.deepEqual(
      {
        category: article.category,
        platform: article.platform,
        sku: article.sku,
        sourceUrl: article.sourceUrl,
        notes: article.notes,
        status: article.status,
        purchasedAt: article.purchasedAt,
        listedAt: article.listedAt,
        askingPriceCents: article.askingPriceCents,
        purchasePriceCents: article.purchasePriceCents,
        purchaseShippingCents: article.purchaseShippingCents,
        packagingCents: article.packagingCents,
      },
      {
        category: "Kleidung",
        platform: "Vinted",
        sku: "WM-01",
        sourceUrl: "https://example.org/mantel",
        notes: "Knopf fehlt",
        status: "Im Bestand",
        purchasedAt: "2026-03-01",
        listedAt: "",
        askingPriceCents: 4500,
        purchasePriceCents: 1250,
        purchaseShippingCents: 0,
        packagingCents: 120,
      },
    );
  });

  test("the form measures the name in the store's bytes; a link the store refuses shows its text in the banner", async () => {
    await page.locator(".topbar").getByRole("button", { name: "Artikel erfassen" }).click();
    const form = page.getByRole("dialog", { name: "Artikel erfassen" });
    // 100 umlauts are 200 bytes, more than the store's 160: the form refuses them itself.
    await field(form, "Name").fill("ä".repeat(100));
    await form.getByRole("button", { name: "Artikel speichern" }).click();
    const message = form.locator(".field-error");
    assert.equal(await message.innerText(), "Name ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt).");
    assert.equal(await page.locator(".error-banner").count(), 0, "nothing reached the store");
    await field(form, "Name").fill("ä".repeat(80));
    await message.waitFor({ state: "detached" });

    // The page's web-address check accepts a scheme in capitals; the store does not.
    const name = "ä".repeat(80);
    await field(form, "Quell- oder Angebotslink").fill("HTTPS://example.org");
    await form.getByRole("button", { name: "Artikel speichern" }).click();
    const banner = page.locator(".error-banner");
    await banner.waitFor();
    assert.equal(await banner.locator("span").innerText(), "Link muss mit http:// oder https:// beginnen.");
    assert.equal(await field(form, "Name").inputValue(), name);

    await form.getByRole("button", { name: "Abbrechen" }).click();
    const confirm = form.getByRole("alertdialog", { name: "Ungespeicherte Änderungen" });
    await confirm.waitFor();
    await confirm.getByRole("button", { name: "Verwerfen" }).click();
    await form.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Fehler schließen" }).click();
    assert.equal((await data()).articles.length, 1);
  });

  test("the drawer's Bearbeiten opens the stored values and the edit keeps the status", async () => {
    await openDrawer();
    assert.equal(await drawer().locator(".detail-heading .eyebrow").innerText(), "ARTIKEL · WM-01");
    assert.equal(await drawer().locator(".detail-result span").innerText(), "Prognostizierter Gewinn");
    assert.equal(await drawer().locator(".detail-result strong").innerText(), "31,30\u00a0€");
    await drawer().getByRole("button", { name: "Bearbeiten" }).click();
    const form = page.getByRole("dialog", { name: "Artikel bearbeiten" });
    await form.waitFor();
    assert.equal(await drawer().count(), 0, "the drawer closes when the form opens");
    assert.equal(await form.locator(".form-footer .form-hint").innerText(), "Status: Im Bestand");
    assert.equal(await field(form, "Geplanter Verkaufspreis").inputValue(), "45,00");
    assert.equal(await field(form, "Verpackung").inputValue(), "1,20");
    assert.equal(await field(form, "Plattform").inputValue(), "Vinted");

    await field(form, "Geplanter Verkaufspreis").fill("49,90");
    await form.getByRole("button", { name: "Änderungen speichern" }).click();
    await expectNotice("Artikel gespeichert.");
    assert.equal(await form.count(), 0);
    const article = await stored();
    assert.equal(article.askingPriceCents, 4990);
    assert.equal(article.status, "Im Bestand");
    const kinds = (await data()).history.filter((h) => h.articleId === article.id).map((h) => h.kind);
    assert.deepEqual(kinds, ["Bearbeitet", "Erfasst"]);
  });

  test("the drawer moves the article to its next status, stays open, then archives it", async () => {
    await openDrawer();
    assert.equal(await drawer().getByRole("button", { name: /^Weiter zu/ }).innerText(), "Weiter zu Online");
    await drawer().getByRole("button", { name: "Weiter zu Online" }).click();
    await expectNotice("Status: Online");
    assert.equal(await drawer().count(), 1, "the drawer stays open");
    await drawer().locator(".detail-heading .status-pill", { hasText: "Online" }).waitFor();
    assert.equal(await drawer().getByRole("button", { name: /^Weiter zu/ }).count(), 0, "Online has no next status");
    assert.equal(await drawer().getByRole("button", { name: "Verkauf erfassen" }).count(), 1);
    assert.equal(await drawer().locator(".ledger-step.is-current").innerText(), "Online");
    assert.match(await drawer().locator(".timeline li").first().innerText(), /Status\s+Im Bestand → Online/);
    assert.equal(await drawer().locator(".sale-list").count(), 0);
    assert.equal(await drawer().getByText("Noch kein Verkauf erfasst.").count(), 1);
    assert.equal(await drawer().getByRole("link", { name: "Angebot öffnen" }).getAttribute("rel"), "noopener noreferrer");
    assert.equal((await stored()).status, "Online");
    await shot("article-drawer.png");

    await drawer().getByRole("button", { name: "Artikel archivieren" }).click();
    const confirm = drawer().getByRole("alertdialog", { name: "Archivierung bestätigen" });
    await confirm.getByRole("button", { name: "Archivieren" }).click();
    await expectNotice("Artikel archiviert.");
    await drawer().waitFor({ state: "detached" });
    assert.equal((await stored()).status, "Archiviert");
  });
});
