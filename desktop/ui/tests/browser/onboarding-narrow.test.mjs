// The onboarding of a new book on a phone, in chromium against the real core: at 320 and 375
// pixels no step scrolls sideways and every button lies inside the window; walked by keyboard at
// 1280 × 720, 375 × 667, 320 × 568 and 640 × 360 (1280 × 720 at 200 %), the focus stays in sight
// at every Tab stop and after every "Weiter", "Überspringen" and "Zurück"; finished from the
// keyboard, either way, the focus lands on the heading of the page that opens, not on the body.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { loadData, openSession, resizeWindow, skipReason } from "./session.mjs";
import { focusStop, sweep } from "./focus.mjs";

const missing = skipReason();

describe("onboarding at phone widths", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
  });
  after(async () => {
    await s?.close();
  });

  /** The sideways overflow of the page and the buttons that are not wholly inside the window. */
  const layout = () =>
    page.evaluate(() => {
      const width = document.documentElement.clientWidth;
      const outside = [...document.querySelectorAll("button")]
        .map((b) => ({ text: b.textContent.trim(), r: b.getBoundingClientRect() }))
        .filter(({ r }) => r.width > 0 && (r.left < -0.5 || r.right > width + 0.5))
        .map(({ text, r }) => `"${text}" from ${Math.round(r.left)} to ${Math.round(r.right)}`);
      return { overflow: document.documentElement.scrollWidth - width, outside };
    });

  for (const [width, height] of [
    [320, 640],
    [375, 800],
  ]) {
    test(`at ${width} × ${height} none of the five steps scrolls sideways and every button is in the window`, async () => {
      await page.setViewportSize({ width, height });
      await s.open();
      await page.locator(".onboarding-card").waitFor();
      await page.evaluate(() => document.fonts.ready);
      const faults = [];
      for (let step = 1; step <= 5; step += 1) {
        await page.getByText(`Einrichtung · ${step} von 5`).waitFor();
        const { overflow, outside } = await layout();
        if (overflow > 0) faults.push(`step ${step} scrolls ${overflow} px sideways`);
        for (const b of outside) faults.push(`step ${step}: ${b}`);
        if (step < 5) await page.locator(".onboarding-forward .button-primary").click();
      }
      assert.deepEqual(faults, []);
    });
  }
});

describe("onboarding walked by keyboard", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
  });
  after(async () => {
    await s?.close();
  });

  for (const [width, height] of [
    [1280, 720],
    [375, 667],
    [320, 568],
    [640, 360],
  ]) {
    test(`at ${width} × ${height} the focus stays in sight at every stop and after every step forward or back`, async () => {
      await resizeWindow(page, width, height);
      // Loaded afresh: the walk starts at step 1.
      await s.open();
      await page.locator(".onboarding-card").waitFor();
      await page.evaluate(() => document.fonts.ready);
      const faults = [];
      const steps = [];

      /** Tabs on (checking each stop) until the focus is on the button `name`. */
      async function tabTo(name, key = "Tab") {
        for (let i = 0; i < 16; i += 1) {
          if ((await focusStop(page)).name === name) return;
          const { faults: found } = await sweep(page, `at ${width} × ${height}, on to "${name}"`, key, 1);
          faults.push(...found);
        }
        faults.push(`at ${width} × ${height}: "${name}" not reached by ${key}`);
      }
      /** Enter on the focused button, then the new step and where the focus went. */
      async function enter(step) {
        const label = await focusStop(page);
        await page.keyboard.press("Enter");
        await page.getByText(`Einrichtung · ${step} von 5`).waitFor();
        // A button gone with its step leaves the focus to the frame's rescue, a moment later.
        await page.waitForFunction(() => document.activeElement !== document.body, null, { timeout: 2000 }).catch(() => undefined);
        const f = await focusStop(page);
        steps.push(`"${label.name}" to ${step}`);
        if (!f.inSight) faults.push(`at ${width} × ${height}, "${label.name}" to step ${step}: "${f.name}" ${f.hit}`);
        else if (f.ring) faults.push(`at ${width} × ${height}, "${label.name}" to step ${step}: "${f.name}" ring cut: ${f.ring}`);
      }

      await tabTo("Weiter");
      for (const step of [2, 3, 4]) await enter(step);
      await tabTo("Zurück", "Shift+Tab");
      await enter(3);
      await tabTo("Überspringen");
      await enter(4);
      // "Überspringen" goes with its step: the focus goes to the heading of step 5.
      await enter(5);
      await tabTo("Zurück");
      for (const step of [4, 3, 2, 1]) await enter(step);
      // "Zurück" is disabled on step 1: the focus went to its heading; on to "Weiter" again.
      await tabTo("Weiter");
      for (const step of [2, 3, 4, 5]) await enter(step);

      assert.deepEqual(faults, []);
      assert.equal(steps.length, 14);
    });
  }
});

// Each way out of the onboarding, in a book of its own: the start button and the page it opens.
for (const [button, heading] of [
  ["Ersten Artikel erfassen", "Artikel"],
  ["Mit Beispieldaten starten", "Übersicht"],
]) {
  describe(`onboarding finished with "${button}" from the keyboard`, { skip: missing ?? false }, () => {
    let s;
    before(async () => {
      s = await openSession();
      await s.page.setViewportSize({ width: 320, height: 640 });
      await s.open();
      await s.page.locator(".onboarding-card").waitFor();
    });
    after(async () => {
      await s?.close();
    });

    test(`leaves the focus on the heading "${heading}" of the page it opens`, async () => {
      const { page } = s;
      for (let step = 1; step < 5; step += 1) await page.locator(".onboarding-forward .button-primary").click();
      const start = page.getByRole("button", { name: button });
      await start.focus();
      await page.keyboard.press("Enter");
      await page.locator(".app-shell .content h1", { hasText: heading }).waitFor();
      await page.waitForFunction(() => document.activeElement !== document.body && document.activeElement !== null);
      const focused = await page.evaluate(() => ({
        tag: document.activeElement.tagName,
        text: document.activeElement.textContent.trim(),
        inMain: document.querySelector("main.content").contains(document.activeElement),
      }));
      assert.deepEqual(focused, { tag: "H1", text: heading, inMain: true });
      assert.equal((await loadData(s)).settings.onboarded, true);
      // From there Tab goes on into the page.
      await page.keyboard.press("Tab");
      assert.notEqual(await page.evaluate(() => document.activeElement === document.body), true);
    });
  });
}
