// The articles list stays where the user puts it, in chromium against the real core: a jump of
// the window (a thrown scroll bar thumb) or a brisk drag in steps, narrow and wide, with and
// without reduced motion, in a book of 60 and one of 300 articles, leaves the window where it was
// put once the table has drawn and measured the rows there; and rows measured taller than their
// estimate above the window while scrolling up move the rows in sight by the scroll only.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { articleInput, onboarded, openSession, resizeWindow, showScreen, skipReason } from "./session.mjs";

const missing = skipReason();

const SIZES = [
  [375, 667],
  [1280, 720],
];
const MOTIONS = ["reduce", "no-preference"];

/** Opens a session on a book of the given article names and shows the articles screen. */
async function openBook(names) {
  const s = await openSession();
  assert.ok("ok" in (await s.core.call("update_settings", { patch: onboarded })));
  // The core answers strictly in order, so the calls may all be on their way at once.
  const answers = await Promise.all(names.map((name) => s.core.call("create_article", { input: articleInput({ name }) })));
  for (const answer of answers) assert.ok("ok" in answer, JSON.stringify(answer));
  await s.open();
  await s.page.locator(".app-shell").waitFor();
  await showScreen(s.page, "Artikel");
  await s.page.locator(".article-table").waitFor();
  return s;
}

/** Scrolls the window through `steps` (y positions), `gap` frames apart, as a drag of the thumb would. */
function scrollThrough(page, steps, gap) {
  return page.evaluate(
    async ({ steps, gap }) => {
      for (const y of steps) {
        window.scrollTo(0, y);
        for (let i = 0; i < gap; i += 1) await new Promise((done) => requestAnimationFrame(done));
      }
    },
    { steps, gap },
  );
}

/** Where the window stands: its scroll position, the furthest it can go, and the drawn row
 *  across its middle with that row's top in the window. */
const place = (page) =>
  page.evaluate(() => {
    const middle = window.innerHeight / 2;
    const row = [...document.querySelectorAll(".article-table tbody tr[aria-rowindex]")].find((r) => {
      const box = r.getBoundingClientRect();
      return box.top <= middle && box.bottom > middle;
    });
    return {
      y: Math.round(window.scrollY),
      max: document.documentElement.scrollHeight - window.innerHeight,
      row: row?.getAttribute("aria-rowindex") ?? null,
      top: row?.getBoundingClientRect().top ?? null,
    };
  });

/** Long enough for a view that runs on by itself to have run on. */
const SETTLE_MS = 500;

/** Ten evenly spaced positions from `from` to `to`, the last one `to`. */
const tenSteps = (from, to) => Array.from({ length: 10 }, (_, i) => Math.round(from + ((to - from) * (i + 1)) / 10));

describe("the articles list holds where it is scrolled", { skip: missing ?? false }, () => {
  for (const count of [60, 300]) {
    describe(`a book of ${count} articles, every row as high as its estimate`, () => {
      let s;
      before(async () => {
        s = await openBook(Array.from({ length: count }, (_, i) => `Artikel ${String(i + 1).padStart(3, "0")}`));
      });
      after(async () => {
        await s?.close();
      });

      test("a jump or a brisk drag of the window leaves it where it was put, at every size", async () => {
        const page = s.page;
        // Each move: its name, where it starts (given the furthest the window goes) and its steps.
        const moves = [
          ["jump to 1,300", () => 0, () => [1300], 1],
          ["jump to 1,500", () => 0, () => [1500], 1],
          ["jump to 2,000", () => 0, () => [2000], 1],
          ["jump near the end", () => 0, (max) => [max - 150], 1],
          ["drag down in ten steps a frame apart", () => 0, (max) => tenSteps(0, Math.min(10000, max - 50)), 1],
          ["drag down in ten steps two frames apart", () => 0, (max) => tenSteps(0, Math.min(10000, max - 50)), 2],
          ["drag up in ten steps a frame apart", (max) => max, (max) => tenSteps(max, Math.round(max * 0.1)), 1],
        ];
        const seen = [];
        for (const [width, height] of SIZES) {
          await resizeWindow(page, width, height);
          for (const motion of MOTIONS) {
            await page.emulateMedia({ reducedMotion: motion });
            for (const [name, start, steps, gap] of moves) {
              const { max } = await place(page);
              await scrollThrough(page, [start(max)], 2);
              await page.waitForTimeout(SETTLE_MS);
              const to = steps(max);
              await scrollThrough(page, to, gap);
              const drawn = await place(page);
              await page.waitForTimeout(SETTLE_MS);
              const held = await place(page);
              const label = `${width}×${height}, ${motion} motion, ${name}`;
              // The window stays where it was put, unless the page ends before that.
              seen.push([label, held.y - Math.min(to.at(-1), held.max), held.row === drawn.row && held.top === drawn.top]);
            }
          }
        }
        assert.deepEqual(
          seen,
          seen.map(([label]) => [label, 0, true]),
        );
        assert.deepEqual(s.consoleErrors, []);
      });
    });
  }

  describe("a book of 60 articles, every third one's name wrapping to a taller row", () => {
    let s;
    before(async () => {
      const long = "mit einem langen Namen, der in der Tabelle auf eine zweite Zeile umbricht";
      s = await openBook(Array.from({ length: 60 }, (_, i) => `Artikel ${String(i + 1).padStart(3, "0")}${i % 3 === 0 ? ` ${long}` : ""}`));
    });
    after(async () => {
      await s?.close();
    });

    test("scrolling up in brisk steps over rows not yet measured moves the rows in sight by the scroll only", async () => {
      const page = s.page;
      const STEP = 250;
      const seen = [];
      for (const [width, height] of SIZES) {
        await resizeWindow(page, width, height);
        for (const motion of MOTIONS) {
          await page.emulateMedia({ reducedMotion: motion });
          // A fresh look at the list forgets the measured rows, so the rows above are estimates again.
          await showScreen(page, "Übersicht");
          await showScreen(page, "Artikel");
          const { max } = await place(page);
          await scrollThrough(page, [max], 2);
          await page.waitForTimeout(SETTLE_MS);
          assert.ok(
            await page.evaluate(() => [...document.querySelectorAll(".article-table tbody tr[aria-rowindex]")].some((r) => r.offsetHeight > 60)),
            "some rows are taller than their estimate",
          );
          const offStep = [];
          for (let i = 0; i < 10; i += 1) {
            const before = await place(page);
            await scrollThrough(page, [before.y - STEP], 2);
            const after = await page.evaluate(
              (index) => document.querySelector(`.article-table tbody tr[aria-rowindex="${index}"]`).getBoundingClientRect().top,
              before.row,
            );
            // The rows' tops lie on half pixels and the window's position on whole ones.
            if (Math.abs(after - before.top - STEP) > 1) offStep.push(`step ${i + 1}: ${after - before.top}`);
          }
          const drawn = await place(page);
          await page.waitForTimeout(SETTLE_MS);
          const held = await place(page);
          seen.push([`${width}×${height}, ${motion} motion`, offStep, held.row === drawn.row && held.top === drawn.top]);
        }
      }
      assert.deepEqual(
        seen,
        seen.map(([label]) => [label, [], true]),
      );
      assert.deepEqual(s.consoleErrors, []);
    });
  });
});
