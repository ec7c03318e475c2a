// The built page at its breakpoints in chromium against the real core, with the example articles
// and the fonts loaded: at 375 pixels no screen scrolls sideways and no button runs out of the
// window; at 375 and 320 pixels no screen, form, dialog or drawer grows past the window with the
// longest values the store takes (names at their byte limit, unbroken categories, platforms and
// SKUs); at 600 pixels and less the backups grid has one column; at 1100 pixels and less every
// filter select is 11 pixels; and the frame's glass surfaces carry the standard backdrop filter.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { articleInput, onboarded, openSession, resizeWindow, seedExamples, settled as settledIn, showScreen, skipReason } from "./session.mjs";

const missing = skipReason();

const screens = ["Übersicht", "Artikel", "Betriebsausgaben", "Aufgaben", "Auswertung", "Backups", "Einstellungen"];

/** A text of exactly `bytes` bytes with no place to break a line (the store counts its limits in bytes). */
const unbroken = (word, bytes) => word.repeat(Math.ceil(bytes / word.length)).slice(0, bytes);
const long = {
  name: unbroken("Wintermantelkragenknopf", 160),
  otherName: unbroken("Stehlampenschirmfassung", 160),
  category: unbroken("Herrenoberbekleidung", 80),
  platform: unbroken("Kleinanzeigenmarkt", 80),
  sku: unbroken("WM2024XL", 80),
  carrier: unbroken("Paketdienst", 80),
  tracking: unbroken("JJD0001234", 120),
  task: unbroken("Paketversenden", 160),
  expense: unbroken("Versandkartons", 160),
  view: unbroken("Ansicht", 60),
};

describe("the page at its breakpoints", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    await seedExamples(s);
    await seedLongValues(s);
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
  });
  after(async () => {
    await s?.close();
  });

  const resize = (width, height) => resizeWindow(page, width, height);

  const show = (name) => showScreen(page, name);

  /** Texts and right edges of the visible buttons under a selector that end beyond the window. */
  function buttonsOutside(selector) {
    return page.evaluate((sel) => {
      const width = document.documentElement.clientWidth;
      return [...document.querySelectorAll(sel)]
        .filter((b) => b.getBoundingClientRect().width > 0 && b.getBoundingClientRect().right > width + 0.5)
        .map((b) => `${b.textContent.trim()} ends at ${b.getBoundingClientRect().right}`);
    }, selector);
  }

  const settled = () => settledIn(page);

  /** The elements and lines of text that reach past the window's sides, or, with `inDialog`, past
   *  the sides of the topmost dialog or drawer (which clips them). A box that scrolls sideways on
   *  purpose (the article table, the ledger strip) counts by its own edges; a visually hidden text
   *  and a line cut short with an ellipsis do not count. Also the page's width and sideways scroll. */
  function overflow(inDialog) {
    return page.evaluate((inDialog) => {
      const html = document.documentElement;
      const root = inDialog ? [...document.querySelectorAll(".dialog")].at(-1) : document.querySelector(".main-column");
      const box = root.getBoundingClientRect();
      const left = Math.max(0, box.left) - 0.5;
      const right = Math.min(html.clientWidth, box.right) + 0.5;
      const ownScroller = ".table-scroll, .ledger-strip";
      const hidden = (el) => {
        for (let e = el; e && e !== root.parentElement; e = e.parentElement) {
          const style = getComputedStyle(e);
          if (style.clipPath !== "none" || (style.textOverflow === "ellipsis" && style.overflowX !== "visible")) return true;
        }
        return false;
      };
      // An element counts unless it lies inside a sideways scroller, an option or something hidden.
      const counts = (el) => !el.parentElement.closest(ownScroller) && !el.closest("option") && !hidden(el);
      const name = (el) => [el.tagName.toLowerCase(), ...el.classList].join(".");
      const out = [];
      const beyond = (r) => r.width > 0 && (r.left < left || r.right > right);
      for (const el of root.querySelectorAll("*")) {
        const r = el.getBoundingClientRect();
        if (beyond(r) && counts(el)) out.push(`${name(el)} spans ${Math.round(r.left)} to ${Math.round(r.right)}`);
      }
      const texts = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = texts.nextNode(); node; node = texts.nextNode()) {
        const range = document.createRange();
        range.selectNodeContents(node);
        const line = [...range.getClientRects()].find(beyond);
        // A text's lines are measured themselves: a block's own box does not grow with them.
        if (line && !node.parentElement.closest(ownScroller) && counts(node.parentElement)) {
          out.push(`text "${node.data.slice(0, 16)}…" in ${name(node.parentElement)} spans ${Math.round(line.left)} to ${Math.round(line.right)}`);
        }
      }
      return { pageWidth: html.scrollWidth, window: html.clientWidth, scrollX: window.scrollX, outside: out.slice(0, 8) };
    }, inDialog);
  }

  async function expectInside(what, inDialog = false) {
    await settled();
    const { pageWidth, window: width, scrollX, outside } = await overflow(inDialog);
    assert.ok(pageWidth <= width, `${what}: the page is ${pageWidth} pixels wide in a window of ${width}`);
    assert.equal(scrollX, 0, `${what}: the page is scrolled sideways`);
    assert.deepEqual(outside, [], `${what}: beyond the ${inDialog ? "dialog" : "window"}`);
  }

  const row = (text) => page.locator(".table-link", { hasText: text });
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  /** Escape closes the topmost overlay only: pressed once per open overlay. */
  const closeAll = async () => {
    for (let open = await page.locator(".overlay").count(); open > 0; open -= 1) {
      await page.keyboard.press("Escape");
      await page.waitForFunction((n) => document.querySelectorAll(".overlay").length < n, open);
    }
  };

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

  test("at 375 and 320 pixels no screen grows past the window with the longest values the store takes", async () => {
    for (const width of [375, 320]) {
      await resize(width, 740);
      for (const name of screens) {
        await show(name);
        await expectInside(`${name} at ${width} pixels`);
      }
    }
  });

  test("at 375 and 320 pixels no form, dialog or drawer grows past the window with the longest values", async () => {
    // Each row opens one overlay or inline form that shows the long values; `dialog` says
    // whether it floats above the page (and clips what sticks out) or sits in the page.
    const overlays = [
      {
        name: "the task form with a 160-byte article name in its select",
        dialog: false,
        async open() {
          await show("Aufgaben");
          await page.getByRole("button", { name: `${long.task} bearbeiten` }).click();
          await page.locator("#task-title:focus").waitFor();
        },
      },
      {
        name: "the expense form",
        dialog: false,
        async open() {
          await show("Betriebsausgaben");
          await page.getByRole("button", { name: `${long.expense} bearbeiten` }).click();
          await page.locator("#expense-title:focus").waitFor();
        },
      },
      {
        name: "the bulk selection",
        dialog: false,
        async open() {
          await show("Artikel");
          await page.getByRole("button", { name: "Sammelaktionen" }).click();
          await page.locator(".bulk-option").first().waitFor();
        },
      },
      {
        name: "the article drawer",
        dialog: true,
        async open() {
          await show("Artikel");
          await row(long.name).click();
          await drawer().waitFor();
        },
      },
      ...[
        ["the article form", "Bearbeiten", "Artikel bearbeiten"],
        ["the shipment form", "Versand bearbeiten", "Versand bearbeiten"],
        ["the return dialog", "Rückgabe erfassen", "Rückgabe erfassen"],
        ["the cancellation dialog", "Verkauf stornieren", "Verkauf stornieren"],
      ].map(([name, button, title]) => ({
        name,
        dialog: true,
        async open() {
          await show("Artikel");
          await row(long.name).click();
          await drawer().getByRole("button", { name: button, exact: true }).click();
          await page.getByRole("dialog", { name: title }).waitFor();
        },
      })),
      {
        name: "the sale form",
        dialog: true,
        async open() {
          await show("Artikel");
          await row(long.otherName).click();
          await drawer().getByRole("button", { name: "Verkauf erfassen" }).click();
          await page.getByRole("dialog", { name: "Verkauf erfassen" }).waitFor();
        },
      },
      {
        name: "the draft review",
        dialog: true,
        async open() {
          await page.locator(".draft-button").click();
          await page.getByRole("dialog", { name: "Entwurf prüfen" }).waitFor();
        },
      },
    ];
    for (const width of [375, 320]) {
      await resize(width, 740);
      for (const overlay of overlays) {
        await overlay.open();
        await expectInside(`${overlay.name} at ${width} pixels`, overlay.dialog);
        // What lies behind a dialog must not have been pushed sideways either.
        if (overlay.dialog) {
          await expectInside(`the page under ${overlay.name} at ${width} pixels`);
          await closeAll();
        }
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

/** Fills the book with the longest values the store takes, each without a place to break: an
 *  article sold this month, paid and shipped, one in stock, a task and an expense with long
 *  notes, a saved view, a draft and a settings platform. */
async function seedLongValues(s) {
  const ok = async (cmd, args) => {
    const answer = await s.core.call(cmd, args);
    assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
    return answer.ok;
  };
  // The analysis shows the sales of the current local month; the browser runs in this process's zone.
  const now = new Date();
  const today = [now.getFullYear(), now.getMonth() + 1, now.getDate()].map((n) => String(n).padStart(2, "0")).join("-");
  await ok("update_settings", { patch: { ...onboarded, platforms: ["Vinted", long.platform] } });
  const values = { category: long.category, platform: long.platform, sku: long.sku };
  const sold = await ok("create_article", {
    input: articleInput({ name: long.name, ...values, notes: unbroken("Notiz", 4000), status: "Online" }),
  });
  await ok("create_article", { input: articleInput({ name: long.otherName, ...values }) });
  const sale = await ok("record_sale", {
    input: {
      articleId: sold.id,
      soldAt: today,
      salePriceCents: 3000,
      buyerShippingCents: 0,
      platformFeesCents: 0,
      ownShippingCents: 0,
      otherCostsCents: 0,
      note: unbroken("Verkaufsnotiz", 1000),
    },
  });
  await ok("change_status", { id: sold.id, status: "Bezahlt" });
  await ok("record_shipment", { saleId: sale.id, carrier: long.carrier, tracking: long.tracking, shippedAt: today });
  await ok("save_task", { id: null, input: { title: long.task, articleId: sold.id, dueAt: "", note: unbroken("Aufgabennotiz", 1000) } });
  await ok("save_expense", {
    id: null,
    input: { title: long.expense, category: "Material", amountCents: 500, incurredAt: today, note: unbroken("Ausgabennotiz", 1000) },
  });
  await ok("save_view", {
    view: {
      id: "",
      name: long.view,
      query: unbroken("Suche", 200),
      status: "Alle Status",
      platform: long.platform,
      category: long.category,
      period: "Jeder Zeitraum",
      sort: "Zuletzt geändert",
    },
  });
  await s.addDraft(long.name);
}
