// The boxes that scroll sideways on a narrow window, from the keyboard, in chromium against the
// real core. The ledger strip holds no control: where the window is too narrow for its five steps
// it is a stop of Tab by its own tab index, Tab reaches it and the arrow keys scroll it, on the
// overview and in the article drawer; where it fits it is no stop of Tab. The article table is
// reached through the buttons of its rows, and the arrow keys scroll it from there to its last
// column.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { openSession, seedExamples, skipReason } from "./session.mjs";

const missing = skipReason();

// More presses than the frame has controls before the strip, so a strip Tab never reaches fails.
const TAB_BOUND = 60;

describe("the sideways-scrolling strips from the keyboard", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
  });
  after(async () => {
    await s?.close();
  });

  async function resize(width, height) {
    await page.setViewportSize({ width, height });
    await page.waitForFunction((w) => window.innerWidth === w, width);
  }

  /** Presses Tab until the focus is on the strip; the number of presses, or null when it never got there. */
  async function tabToStrip(strip) {
    for (let presses = 1; presses <= TAB_BOUND; presses++) {
      await page.keyboard.press("Tab");
      if (await strip.evaluate((el) => el === document.activeElement)) return presses;
    }
    return null;
  }

  const scrollOf = (strip) => strip.evaluate((el) => ({ left: el.scrollLeft, most: el.scrollWidth - el.clientWidth }));

  /** Tabs to the strip and scrolls it right to its end and back with the arrow keys. */
  async function expectScrolledByKeys(strip, where) {
    assert.ok((await scrollOf(strip)).most > 0, `${where}: the strip does not scroll sideways at all`);
    // Chromium lets Tab reach any scrolling box by itself; not every web view does, so the strip
    // must be a stop of Tab by its own tab index.
    assert.equal(await strip.evaluate((el) => el.tabIndex), 0, `${where}: the strip has no tab index of its own`);
    assert.notEqual(await tabToStrip(strip), null, `${where}: Tab never reaches the strip`);
    assert.equal((await scrollOf(strip)).left, 0, `${where}: the strip starts at its first step`);

    await page.keyboard.press("ArrowRight");
    await page.waitForFunction((el) => el.scrollLeft > 0, await strip.elementHandle());
    // Held down long enough, the arrow brings the last step, "Abschluss", into the window.
    for (let i = 0; i < 20 && (await scrollOf(strip)).left < (await scrollOf(strip)).most - 1; i++) {
      await page.keyboard.press("ArrowRight");
    }
    const end = await scrollOf(strip);
    assert.ok(end.left >= end.most - 1, `${where}: the arrow keys stop at ${end.left} of ${end.most}`);
    const last = await strip.locator(".ledger-step").last().evaluate((step) => {
      const r = step.getBoundingClientRect();
      const box = step.parentElement.getBoundingClientRect();
      return r.right <= box.right + 0.5;
    });
    assert.ok(last, `${where}: the last step is not in sight after scrolling`);

    for (let i = 0; i < 20 && (await scrollOf(strip)).left > 0; i++) await page.keyboard.press("ArrowLeft");
    assert.equal((await scrollOf(strip)).left, 0, `${where}: ArrowLeft does not scroll back to the start`);
    assert.ok(await strip.evaluate((el) => el === document.activeElement), `${where}: the strip lost the focus`);
  }

  for (const [width, height] of [
    [375, 800],
    [320, 640],
  ]) {
    test(`at ${width} pixels Tab reaches the overview's strip and the arrow keys scroll it`, async () => {
      await resize(width, height);
      await s.open();
      const strip = page.locator(".content .ledger-strip");
      await strip.waitFor();
      await expectScrolledByKeys(strip, `overview at ${width} pixels`);
    });

    test(`at ${width} pixels Tab reaches the drawer's strip and the arrow keys scroll it`, async () => {
      await resize(width, height);
      await s.open();
      await page.locator(".app-shell").waitFor();
      await page.getByRole("button", { name: "Navigation öffnen" }).click();
      await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
      await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Artikel" }).click();
      await page.locator(".table-link", { hasText: "Keramikvase" }).click();
      const drawer = page.getByRole("dialog", { name: "Artikeldetails" });
      await drawer.waitFor();
      const strip = drawer.locator(".ledger-strip");
      // The drawer puts the focus on its first control; Tab goes on from there.
      await expectScrolledByKeys(strip, `drawer at ${width} pixels`);
    });
  }

  test("at 320 pixels Tab reaches the article table and the arrow keys scroll it to its last column", async () => {
    await resize(320, 640);
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.getByRole("button", { name: "Navigation öffnen" }).click();
    await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
    await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name: "Artikel" }).click();
    const table = page.locator(".table-scroll");
    await table.locator(".table-link").first().waitFor();
    assert.ok((await scrollOf(table)).most > 0, "the table does not scroll sideways at 320 pixels");

    let presses = 0;
    while (!(await page.evaluate(() => document.activeElement?.classList.contains("table-link"))) && presses++ < TAB_BOUND) {
      await page.keyboard.press("Tab");
    }
    assert.ok(presses <= TAB_BOUND, "Tab never reaches a row of the table");
    for (let i = 0; i < 40 && (await scrollOf(table)).left < (await scrollOf(table)).most - 1; i++) {
      await page.keyboard.press("ArrowRight");
    }
    const end = await scrollOf(table);
    assert.ok(end.left >= end.most - 1, `the arrow keys stop at ${end.left} of ${end.most}`);
    const lastColumnInSight = await table.locator("td.row-open").first().evaluate((cell) => {
      const box = cell.closest(".table-scroll").getBoundingClientRect();
      return cell.getBoundingClientRect().right <= box.right + 0.5;
    });
    assert.ok(lastColumnInSight, "the last column is not in sight after scrolling");
  });

  test("at 1280 pixels the strips fit and Tab passes them by", async () => {
    await resize(1280, 820);
    await s.open();
    const strip = page.locator(".content .ledger-strip");
    await strip.waitFor();
    assert.equal((await scrollOf(strip)).most, 0, "the strip scrolls sideways at 1280 pixels");
    assert.equal(await tabToStrip(strip), null, "Tab stops on a strip that has nothing to scroll");
  });

  test("a strip that becomes narrower than its steps joins the Tab order, and leaves it when it fits again", async () => {
    await resize(1280, 820);
    await s.open();
    const strip = page.locator(".content .ledger-strip");
    await strip.waitFor();
    const tabIndex = () => strip.evaluate((el) => el.tabIndex);
    assert.equal(await tabIndex(), -1);
    await resize(375, 800);
    await page.waitForFunction((el) => el.tabIndex === 0, await strip.elementHandle());
    await resize(1280, 820);
    await page.waitForFunction((el) => el.tabIndex === -1, await strip.elementHandle());
  });
});
