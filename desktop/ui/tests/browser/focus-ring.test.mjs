// A focused navigation entry's ring, in chromium against the real core, seen in the screenshot:
// the entries lie 4 px apart and the current one has a background, so the ring (3 px, 3 px
// outside the entry) of its neighbour above or below must be drawn over it, not under it, in the
// sidebar and in the narrow menu.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { onboarded, openSession, resizeWindow, settled, showScreen, skipReason } from "./session.mjs";
import { colourShareByRow } from "./pixels.mjs";

const missing = skipReason();

const SCREENS = ["Übersicht", "Artikel", "Betriebsausgaben", "Aufgaben", "Auswertung", "Backups", "Einstellungen"];
// The ring's colour (the stylesheet's :focus-visible outline).
const RING = [0x34, 0x5f, 0xe8];
// The rows looked at beyond the entry's edge: the gap to its neighbour and the neighbour's top.
const BAND = 8;

describe("a focused navigation entry's ring", { skip: missing ?? false }, () => {
  let s;
  let page;

  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await s.core.call("update_settings", { patch: onboarded });
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
  });
  after(async () => {
    await s?.close();
  });

  /** How far from the focused entry's edge on `side` (1 px rows, 0 touching it) its ring's colour
   *  fills the row along the entry's straight part, and whether the entry shows its ring at all. */
  async function ringRows(side) {
    const box = await page.evaluate(() => {
      const r = document.activeElement.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, visible: document.activeElement.matches(":focus-visible") };
    });
    // Clear of the rounded corners.
    const x = Math.ceil(box.left) + 14;
    const width = Math.floor(box.right) - 14 - x;
    const y = side === "bottom" ? Math.round(box.bottom) : Math.round(box.top) - BAND;
    const shot = await page.screenshot({ clip: { x, y, width, height: BAND } });
    const shares = await colourShareByRow(s.context, shot, RING);
    const rows = shares.flatMap((share, i) => (share > 0.9 ? [side === "bottom" ? i : BAND - 1 - i] : []));
    return { visible: box.visible, rows: rows.sort((a, b) => a - b) };
  }

  for (const [width, height, where] of [
    [1280, 720, "sidebar"],
    [320, 568, "narrow menu"],
  ]) {
    test(`at ${width} × ${height} the neighbours of the current entry in the ${where} show their whole ring`, async () => {
      await resizeWindow(page, width, height);
      const menu = page.getByRole("button", { name: "Navigation öffnen" });
      const seen = [];
      const whole = [];
      for (const [index, screen] of SCREENS.entries()) {
        await showScreen(page, screen);
        for (const [neighbour, key, side] of [
          ["above", "Shift+Tab", "bottom"],
          ["below", "Tab", "top"],
        ]) {
          const other = SCREENS[neighbour === "above" ? index - 1 : index + 1];
          if (!other) continue;
          if (where === "narrow menu") {
            // Opened from the keyboard, the menu puts the focus on the current entry.
            await menu.focus();
            await page.keyboard.press("Enter");
            await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
          } else {
            await page.locator('.sidebar [aria-current="page"]').focus();
          }
          await page.keyboard.press(key);
          // Away from the entries, whose hover would colour them.
          await page.mouse.move(width - 2, height - 2);
          await settled(page);
          const name = await page.evaluate(() => document.activeElement.textContent.trim());
          seen.push([`${screen}, the entry ${neighbour}`, { name, ...(await ringRows(side)) }]);
          whole.push([`${screen}, the entry ${neighbour}`, { name: other, visible: true, rows: [3, 4, 5] }]);
          if (where === "narrow menu") {
            await page.keyboard.press("Escape");
            await page.waitForFunction(() => !document.querySelector(".sidebar-open"));
          }
        }
      }
      assert.deepEqual(seen, whole);
      assert.deepEqual(s.consoleErrors, []);
    });
  }
});
