// A book of 2,000 articles in chromium against the real core: the articles screen counts them
// all, draws only the rows near the window, shows the right rows wherever the window is scrolled
// to, stays where a jump of the window puts it, lets the keyboard walk on past the drawn rows, and
// selects every matching article at once.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { articleInput, loadData, onboarded, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();
const COUNT = 2000;

function input(i) {
  const n = String(i).padStart(4, "0");
  return articleInput({
    // Every 20th article is a Kanne, so a search finds 100 of them spread over the book.
    name: i % 20 === 0 ? `Kanne ${n}` : `Artikel ${n}`,
    category: "Haushalt",
    sku: `K-${n}`,
    askingPriceCents: 1000 + i,
    purchasePriceCents: 400,
  });
}

describe("a long article list against the core", { skip: missing ?? false }, () => {
  let s;
  let page;
  let names;
  const drawnRows = () => page.locator(".article-table tbody tr[aria-rowindex]");
  // The rows the window shows, with their place and their name.
  const visibleRows = () =>
    page.evaluate(() =>
      [...document.querySelectorAll(".article-table tbody tr[aria-rowindex]")]
        .filter((row) => {
          const box = row.getBoundingClientRect();
          return box.bottom > 74 && box.top < window.innerHeight;
        })
        .map((row) => [Number(row.getAttribute("aria-rowindex")), row.querySelector("strong").textContent]),
    );
  const scrollTo = async (y) => {
    await page.evaluate((top) => window.scrollTo(0, top), y);
    // The table redraws in the frame after the scroll event; then a drawn row stands near the
    // window's foot, which at every position of this long list lies inside the table.
    await page.waitForFunction(() =>
      [...document.querySelectorAll(".article-table tbody tr[aria-rowindex]")].some((row) => {
        const box = row.getBoundingClientRect();
        return box.top <= window.innerHeight - 100 && box.bottom >= window.innerHeight - 100;
      }),
    );
  };

  before(async () => {
    s = await openSession();
    page = s.page;
    assert.ok("ok" in (await s.core.call("update_settings", { patch: onboarded })));
    // The core answers strictly in order, so the calls may all be on their way at once.
    const answers = await Promise.all(Array.from({ length: COUNT }, (_, i) => s.core.call("create_article", { input: input(i) })));
    for (const answer of answers) assert.ok("ok" in answer, JSON.stringify(answer));
    names = (await loadData(s)).articles.map((a) => a.name);
    await s.open();
    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Artikel" }).click();
    await page.locator(".article-table").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  test("counts every article and draws only the rows near the window", async () => {
    assert.equal(await page.locator(".page-subtitle").innerText(), `${COUNT} Artikel erfasst · ${COUNT} aktiv`);
    assert.equal(await page.locator(".table-toolbar .result-count").innerText(), `${COUNT} Treffer`);
    assert.equal(await page.locator(".article-table").getAttribute("aria-rowcount"), String(COUNT + 1));
    const drawn = await drawnRows().count();
    assert.ok(drawn > 5 && drawn < 80, `${drawn} rows drawn`);
    const visible = await visibleRows();
    assert.equal(visible[0][0], 2);
    assert.deepEqual(
      visible.map(([, name]) => name),
      visible.map(([index]) => names[index - 2]),
    );
    // The whole list's height is kept, so the window's scroll bar stands for all rows.
    const height = await page.evaluate(() => document.documentElement.scrollHeight);
    assert.ok(height > COUNT * 50, `document height ${height}`);
  });

  test("scrolling shows the rows of that place, down to the last", async () => {
    await mkdir(outputDir, { recursive: true });
    for (const fraction of [0.25, 0.5, 1]) {
      const max = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
      await scrollTo(Math.round(max * fraction));
      const visible = await visibleRows();
      assert.ok(visible.length >= 8, JSON.stringify(visible));
      assert.deepEqual(
        visible.map(([index]) => index),
        visible.map((_, i) => visible[0][0] + i),
        "the visible rows follow each other without a gap",
      );
      assert.deepEqual(
        visible.map(([, name]) => name),
        visible.map(([index]) => names[index - 2]),
      );
      if (fraction === 0.5) await page.screenshot({ path: join(outputDir, "articles-long-middle-1280x820.png") });
      if (fraction === 1) assert.equal(visible.at(-1)[0], COUNT + 1);
    }
    assert.ok(await page.locator(".topbar").isVisible(), "the top bar stays in view");
    await page.screenshot({ path: join(outputDir, "articles-long-end-1280x820.png") });
    await scrollTo(0);
  });

  test("a jump of the window from the top stays where it lands, with and without reduced motion", async () => {
    const max = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
    const seen = [];
    for (const motion of ["reduce", "no-preference"]) {
      await page.emulateMedia({ reducedMotion: motion });
      for (const y of [1300, 2000, Math.round(max / 2), max - 150]) {
        await scrollTo(0);
        await page.evaluate((top) => window.scrollTo(0, top), y);
        // Long enough for a view that runs on by itself to have run on.
        await page.waitForTimeout(500);
        const visible = await visibleRows();
        seen.push([
          `${motion} motion, jump to ${y}`,
          await page.evaluate(() => Math.round(window.scrollY)),
          visible.length >= 8 && visible.every(([index, name]) => name === names[index - 2]),
        ]);
      }
    }
    await page.emulateMedia({ reducedMotion: "no-preference" });
    await scrollTo(0);
    assert.deepEqual(
      seen,
      seen.map(([label]) => [label, Number(label.split(" ").at(-1)), true]),
    );
  });

  test("Tab walks from row to row past the rows drawn at first", async () => {
    await page.locator(".article-table tbody tr[aria-rowindex='2'] .table-link").focus();
    for (let i = 0; i < 40; i++) await page.keyboard.press("Tab");
    const focused = await page.evaluate(() => {
      const row = document.activeElement.closest("tr");
      const box = document.activeElement.getBoundingClientRect();
      return { index: Number(row?.getAttribute("aria-rowindex")), inView: box.top >= 0 && box.bottom <= window.innerHeight };
    });
    assert.deepEqual(focused, { index: 42, inView: true });
    await page.keyboard.press("Enter");
    const drawer = page.getByRole("dialog", { name: "Artikeldetails" });
    await drawer.waitFor();
    assert.equal(await drawer.locator(".detail-heading h3").innerText(), names[40]);
    await drawer.getByRole("button", { name: "Schließen" }).first().click();
    await drawer.waitFor({ state: "detached" });
    await scrollTo(0);
  });

  test("selecting all hits selects every matching article, also those not drawn", async () => {
    await page.getByLabel("Artikel suchen").fill("kanne");
    await page.locator(".table-toolbar .result-count", { hasText: "100 Treffer" }).waitFor();
    await page.getByRole("button", { name: "Sammelaktionen" }).click();
    const panel = page.locator(".bulk-panel");
    await panel.getByRole("button", { name: "Alle Treffer auswählen" }).click();
    assert.equal(await panel.locator(".result-count").innerText(), "100 ausgewählt");
    assert.ok((await drawnRows().count()) < 100);
    await panel.getByRole("button", { name: "Ausgewählte online stellen" }).click();
    await page.locator(".notice span").filter({ hasText: "100 Artikel aktualisiert." }).waitFor();
    const online = (await loadData(s)).articles.filter((a) => a.status === "Online").map((a) => a.name);
    assert.equal(online.length, 100);
    assert.ok(online.every((name) => name.startsWith("Kanne ")));
    assert.deepEqual(s.consoleErrors, []);
  });
});
