// The built page at its breakpoints in chromium against the real core, with the example articles
// and the fonts loaded: at 375 pixels no screen scrolls sideways and no button runs out of the
// window; at 600 pixels and less the backups grid has one column; at 1100 pixels and less every
// filter select is 11 pixels; and the frame's glass surfaces carry the standard backdrop filter.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { openSession, seedExamples, skipReason } from "./session.mjs";

const missing = skipReason();

const screens = ["Übersicht", "Artikel", "Betriebsausgaben", "Aufgaben", "Auswertung", "Backups", "Einstellungen"];

describe("the page at its breakpoints", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    await seedExamples(s);
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
  });
  after(async () => {
    await s?.close();
  });

  /** Resizes the window and waits until its style has followed: with the blurred surfaces drawn,
   *  the new width reaches the style a frame or two later. */
  async function resize(width, height) {
    await page.setViewportSize({ width, height });
    await page.waitForFunction((w) => window.innerWidth === w, width);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  }

  /** Goes to a screen through the navigation, opening the menu first where the sidebar is hidden. */
  async function show(name) {
    const menu = page.getByRole("button", { name: "Navigation öffnen" });
    if (await menu.isVisible()) {
      await menu.click();
      await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
    }
    await page.getByRole("navigation").getByRole("button", { name }).click();
    await page.locator(".content h1").waitFor();
    await page.evaluate(() => document.fonts.ready);
  }

  /** Texts and right edges of the visible buttons under a selector that end beyond the window. */
  function buttonsOutside(selector) {
    return page.evaluate((sel) => {
      const width = document.documentElement.clientWidth;
      return [...document.querySelectorAll(sel)]
        .filter((b) => b.getBoundingClientRect().width > 0 && b.getBoundingClientRect().right > width + 0.5)
        .map((b) => `${b.textContent.trim()} ends at ${b.getBoundingClientRect().right}`);
    }, selector);
  }

  test("at 375 pixels no screen scrolls sideways", async () => {
    await resize(375, 740);
    for (const name of screens) {
      await show(name);
      const { scrollWidth, clientWidth } = await page.evaluate(() => {
        const { scrollWidth, clientWidth } = document.scrollingElement;
        return { scrollWidth, clientWidth };
      });
      assert.ok(scrollWidth <= clientWidth, `${name}: the page is ${scrollWidth} pixels wide in a window of ${clientWidth}`);
    }
  });

  test("at 375 and 320 pixels the buttons of every page heading stay in the window", async () => {
    for (const width of [375, 320]) {
      await resize(width, 740);
      for (const name of screens) {
        await show(name);
        assert.deepEqual(await buttonsOutside(".page-heading button"), [], `${name} at ${width} pixels`);
      }
    }
  });

  test("at 600 pixels and less the backups grid has one column and its buttons stay in the window", async () => {
    const columns = () =>
      page.evaluate(() => getComputedStyle(document.querySelector(".backup-grid")).gridTemplateColumns.split(" ").length);
    await resize(1280, 820);
    await show("Backups");
    assert.equal(await columns(), 2);
    for (const width of [600, 375]) {
      await resize(width, 740);
      assert.equal(await columns(), 1, `at ${width} pixels`);
    }
    assert.deepEqual(await buttonsOutside(".content button"), []);
  });

  test("at 1100 pixels and less every filter select is 11 pixels, above it 12", async () => {
    const sizes = (selector) =>
      page.evaluate((sel) => [...document.querySelectorAll(sel)].map((e) => getComputedStyle(e).fontSize), selector);
    const filters = [
      ["Artikel", ".filter-row select", 5],
      ["Betriebsausgaben", ".month-picker select", 1],
      ["Aufgaben", ".month-picker select", 1],
    ];
    for (const [width, size] of [
      [1101, "12px"],
      [1100, "11px"],
      [850, "11px"],
    ]) {
      await resize(width, 820);
      for (const [name, selector, count] of filters) {
        await show(name);
        assert.deepEqual(await sizes(selector), Array(count).fill(size), `${name} at ${width} pixels`);
      }
    }
  });

  test("sidebar, top bar and overlay are drawn with the standard backdrop filter", async () => {
    await resize(1280, 820);
    await show("Übersicht");
    const filterOf = (selector) => page.evaluate((sel) => getComputedStyle(document.querySelector(sel)).backdropFilter, selector);
    assert.equal(await filterOf(".sidebar"), "blur(24px)");
    assert.equal(await filterOf(".topbar"), "blur(18px)");
    await page.locator(".top-actions .button-primary").click();
    await page.getByRole("dialog", { name: "Artikel erfassen" }).waitFor();
    assert.equal(await filterOf(".overlay"), "blur(4px)");
    await page.keyboard.press("Escape");
  });
});
