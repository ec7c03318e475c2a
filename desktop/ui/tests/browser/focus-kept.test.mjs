// The user's place kept, in chromium against the real core. A button that disables itself while
// its own work runs (the update check, the update's installation in the settings line and in the
// banner) has the focus back once it takes presses again, with the page where it was and the
// outcome in sight; the shell's updater, which the test core lacks, answers through the page's
// command route after 1.3 s. And a mouse press on a control wholly in sight within a few pixels of
// the top bar, the window's bottom or the article form's footer moves nothing, a select and a
// checkbox's label among them, nor does the focus given back to an export button or to "Beispiele
// löschen" after it; and none but a field that takes typing shows the keyboard's ring.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { callCore, localToday as today, openSession, resizeWindow, seedExamples, showScreen, skipReason } from "./session.mjs";

const missing = skipReason();

const CHECK_FAILED = "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.";
const INSTALL_FAILED = "Das Update konnte nicht installiert werden. Prüfe deine Verbindung und versuche es erneut.";
const SHELL_DELAY_MS = 1300;

const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

describe("a button that disables itself while its work runs keeps the focus", { skip: missing ?? false }, () => {
  let s;
  let page;
  // The shell's update commands: each answers {ok} or {err} after the delay; the core answers the rest.
  const shell = {};

  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    await page.route("**/__invoke__", async (route) => {
      const { cmd } = JSON.parse(route.request().postData() ?? "{}");
      if (!(cmd in shell)) return route.fallback();
      await new Promise((done) => setTimeout(done, SHELL_DELAY_MS));
      return route.fulfill({ contentType: "application/json", body: JSON.stringify(shell[cmd]) });
    });
    shell.update_check = { err: "Der Update-Server ist nicht erreichbar." };
    shell.update_download_and_install = { err: "Verbindung abgebrochen." };
  });
  after(async () => {
    await s?.close();
  });

  /**
   * Presses Enter on `button` where Tab left it and waits until it takes presses again. Answers
   * whether the focus is on it, how far its line moved in the window, and whether `outcome` lies
   * wholly in the window with nothing over it.
   */
  async function pressAndWait(button, outcome) {
    // The button's text changes while it works: hold the element itself.
    const handle = await button.elementHandle();
    await handle.focus();
    await frames(page);
    // The place of the line or banner holding the button, in the window: the page may scroll by
    // what appears above it (the browser keeps the content in place then), and the outcome may
    // push the button down within its line, but the user's view must not move.
    const place = () => handle.evaluate((el) => el.closest(".update-setting, .update-banner").getBoundingClientRect().top);
    const before = await place();
    await page.keyboard.press("Enter");
    await page.waitForFunction((el) => el.disabled, handle);
    await page.waitForFunction((el) => !el.disabled, handle, { timeout: 5000 });
    await outcome.waitFor();
    await frames(page);
    const focused = await handle.evaluate((el) => document.activeElement === el);
    const moved = Math.round((await place()) - before);
    const inSight = await outcome.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth && hit !== null && el.contains(hit);
    });
    return { focused, moved, inSight };
  }

  for (const [width, height] of [
    [1280, 720],
    [375, 667],
  ]) {
    test(`at ${width} × ${height} the update check and both install buttons have the focus back, the page unmoved and the outcome in sight`, async () => {
      await resizeWindow(page, width, height);
      await s.open();
      await page.locator(".app-shell").waitFor();
      await page.evaluate(() => document.fonts.ready);
      await showScreen(page, "Einstellungen");
      const line = page.locator(".update-setting");
      const seen = {};

      shell.update_check = { err: "Der Update-Server ist nicht erreichbar." };
      seen["Updates suchen"] = await pressAndWait(line.getByRole("button", { name: "Updates suchen" }), line.getByText(CHECK_FAILED));

      shell.update_check = { ok: { version: "9.9.0", currentVersion: "0.2.1", body: "" } };
      await line.getByRole("button", { name: "Updates suchen" }).click();
      await page.locator(".update-banner").waitFor();
      seen["install in the settings line"] = await pressAndWait(
        line.getByRole("button", { name: "Herunterladen & installieren" }),
        line.locator(".update-error", { hasText: INSTALL_FAILED }),
      );
      const banner = page.locator(".update-banner");
      seen["install in the banner"] = await pressAndWait(
        banner.getByRole("button", { name: "Herunterladen & installieren" }),
        banner.locator(".update-error", { hasText: INSTALL_FAILED }),
      );

      const held = { focused: true, moved: 0, inSight: true };
      assert.deepEqual(seen, {
        "Updates suchen": held,
        "install in the settings line": held,
        "install in the banner": held,
      });
      assert.deepEqual(s.consoleErrors, []);
    });
  }
});

describe("a mouse press on a control in sight moves nothing", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;

  before(async () => {
    files = await mkdtemp(join(tmpdir(), "quorvel-press-"));
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    for (let i = 1; i <= 14; i += 1) {
      await callCore(s, "save_task", { id: null, input: { title: `Aufgabe ${i}`, articleId: "", dueAt: today(), note: "" } });
      await callCore(s, "save_expense", {
        id: null,
        input: { title: `Ausgabe ${i}`, category: "Material", amountCents: 390, incurredAt: today(), note: "" },
      });
    }
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  /** Waits until the export that the press started has ended and its button has the focus again. */
  const exported = async () => {
    await page.locator(".notice", { hasText: "exportiert." }).waitFor();
    await page.waitForFunction(() => document.activeElement?.matches(".backup-card button:not(:disabled)"));
    // Closed where the focus is not, so that nothing moves it.
    await page.evaluate(() => document.querySelector(".notice .icon-button").click());
    await page.locator(".notice").waitFor({ state: "detached" });
  };
  /** Closes the removal question of the examples by its "Abbrechen", which gives the focus back. */
  const cancelled = async () => {
    const dialog = page.getByRole("dialog", { name: "Beispieldaten löschen" });
    const cancel = await dialog.getByRole("button", { name: "Abbrechen" }).boundingBox();
    await page.mouse.click(cancel.x + cancel.width / 2, cancel.y + cancel.height / 2);
    await dialog.waitFor({ state: "detached" });
  };

  // Each control: its name, its screen, the selector of its kind, and whether the page is looked
  // at after the whole click or only after the press (a click that opens an edit form or a
  // question moves the focus there on purpose), or after what the click started has ended and
  // given the control the focus back. Brought to the top bar, the first of its kind is pressed,
  // which the page can scroll that far; to the bottom, the last.
  const controls = [
    ["a task's edit button", "Aufgaben", '.operation-list button[aria-label$=" bearbeiten"]', "press"],
    ["a task's delete button", "Aufgaben", '.operation-list button[aria-label$=" löschen"]', "press"],
    ["an expense's delete button", "Betriebsausgaben", '.operation-list button[aria-label$=" löschen"]', "press"],
    ["a platform in the settings", "Einstellungen", ".settings-panel .select-chip", "click"],
    // Its label's text: the checkbox takes the focus on the click, after the press.
    ["the text of a module checkbox's label", "Einstellungen", ".settings-checks .check-row span", "click"],
    ["a module checkbox in the settings", "Einstellungen", ".settings-checks .check-row input", "click"],
    // The select opens its list on the press; Escape closes it.
    ['the select "Wie verkaufst du?"', "Einstellungen", ".settings-panel select", "press"],
    // Focused again when the export ends; only the narrow window's stacked cards are long enough
    // to bring the button up to the top bar.
    ["the JSON export button, once its export has ended", "Backups", ".backup-card .button-primary", exported, "top bar", 375],
    ['"Beispiele löschen", once its question is cancelled', "Einstellungen", ".settings-section .danger-text", cancelled, "bottom"],
  ];
  // How far from the edge the press lands: well within the scroll padding's 8 px (the settings
  // at 1280 × 720 scroll their module checkboxes no nearer than 5 px to the top bar).
  const GAP = 4;
  const near = (gap) => gap >= GAP - 1.5 && gap <= GAP + 1.5;

  /**
   * Scrolls `box` (the window when null) so that the chosen control lies GAP px inside `edge` (the
   * top bar's bottom, the window's bottom, or the form footer's top), presses the mouse on it and
   * lets it go. Answers the gap reached and how far the window and the box moved by the press, or
   * by the whole click when `until` is "click".
   */
  async function pressNearEdge(selector, pick, edge, until, boxSelector = null) {
    const placed = await page.evaluate(
      ([selector, pick, edge, boxSelector, gap]) => {
        const all = [...document.querySelectorAll(selector)].filter((el) => el.getClientRects().length > 0);
        const el = pick === "last" ? all[all.length - 1] : all[0];
        const box = boxSelector ? document.querySelector(boxSelector) : null;
        const fromAbove = edge === "top bar" || edge === "form top";
        const line = () => {
          if (edge === "top bar") return document.querySelector(".topbar").getBoundingClientRect().bottom;
          if (edge === "footer") return document.querySelector(".form-footer").getBoundingClientRect().top;
          if (edge === "form top") return box.getBoundingClientRect().top;
          return innerHeight;
        };
        const offset = () => {
          const r = el.getBoundingClientRect();
          return fromAbove ? r.top - line() : line() - r.bottom;
        };
        const shift = fromAbove ? offset() - gap : gap - offset();
        if (box) box.scrollTop += shift;
        else window.scrollBy(0, shift);
        el.setAttribute("data-pressed", "");
        return Math.round(offset() * 10) / 10;
      },
      [selector, pick, edge, boxSelector, GAP],
    );
    await frames(page);
    // The scroll of the window and of the box, and whether the focused element shows the keyboard's
    // ring; a field that takes typing (a select, a text field) shows it on a press in both engines.
    const where = () =>
      page.evaluate((boxSelector) => {
        const el = document.activeElement;
        const typed = el.matches('select, textarea, input:not([type="checkbox"], [type="radio"])');
        return [scrollY, boxSelector ? document.querySelector(boxSelector).scrollTop : 0, el.matches(":focus-visible") && !typed];
      }, boxSelector);
    const before = await where();
    const target = page.locator("[data-pressed]");
    const r = await target.boundingBox();
    await page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
    await page.mouse.down();
    await frames(page);
    let after = await where();
    await page.mouse.up();
    await frames(page);
    if (typeof until === "function") {
      await until();
      await frames(page);
    }
    if (until !== "press") after = await where();
    await target.evaluate((el) => el.removeAttribute("data-pressed"));
    return { gap: placed, moved: [after[0] - before[0], after[1] - before[1]], ring: after[2] };
  }

  for (const [width, height] of [
    [1280, 720],
    [375, 667],
  ]) {
    test(`at ${width} × ${height} a press near the top bar, the window's bottom or the form's edges scrolls nothing`, async () => {
      await resizeWindow(page, width, height);
      const seen = [];
      for (const [name, screen, selector, until, onlyEdge, onlyWidth] of controls) {
        for (const edge of ["top bar", "bottom"]) {
          if ((onlyEdge && onlyEdge !== edge) || (onlyWidth && onlyWidth !== width)) continue;
          // The settings are too short to bring their upper controls down to the window's bottom.
          if (screen === "Einstellungen" && edge === "bottom" && !onlyEdge) continue;
          if (screen === "Backups") s.core.queueDialog(join(files, `export-${width}.json`));
          // Shown afresh, so what the last press opened (an edit form, a question, a select's list) is gone.
          await page.keyboard.press("Escape");
          await showScreen(page, screen);
          const { gap, moved, ring } = await pressNearEdge(selector, edge === "bottom" ? "last" : "first", edge, until);
          seen.push([`${name} ${GAP} px from the ${edge}`, near(gap), moved, ring]);
        }
      }

      await showScreen(page, "Artikel");
      await page.locator(".topbar .button-primary").click();
      const form = page.getByRole("dialog", { name: "Artikel erfassen" });
      await form.waitFor();
      for (const [label, edge] of [
        ["Sonstige Kosten", "footer"],
        ["Notizen", "footer"],
        ["Kategorie", "form top"],
      ]) {
        const id = await form.getByLabel(label, { exact: true }).getAttribute("id");
        const { gap, moved, ring } = await pressNearEdge(`[id="${id}"]`, "first", edge, "click", ".article-form");
        seen.push([`the form's field "${label}" ${GAP} px from the ${edge}`, near(gap), moved, ring]);
      }
      await page.keyboard.press("Escape");
      await form.waitFor({ state: "detached" });

      assert.deepEqual(
        seen,
        seen.map(([what]) => [what, true, [0, 0], false]),
      );
    });
  }
});
