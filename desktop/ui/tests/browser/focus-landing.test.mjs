// Where the focus lands after an action that ends by closing its layer, in chromium against the
// real core, in a narrow and a wide window: the frame's error closed leaves the content below it
// where it lies, a restore confirmed in the import preview comes back to "Import prüfen", the
// examples removed from their dialog hand the focus to a control in sight near their gone section,
// and the last draft discarded from the top bar's "1 Entwurf prüfen" lands beside that gone
// button. Never on the page's heading, and the view moves by no more than a page grown shorter
// forces.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { frames, loadData, openSession, resizeWindow, seedArticles, seedExamples, showScreen, skipReason } from "./session.mjs";
import { focusWhereItLies, landing } from "./focus.mjs";

const missing = skipReason();

describe("the focus after an action that closes its layer", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;

  before(async () => {
    s = await openSession();
    page = s.page;
    files = await mkdtemp(join(tmpdir(), "quorvel-focus-landing-"));
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    await seedArticles(s, 60);
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  /** Scrolls the window so that `locator` lies with its bottom `above` px above the window's bottom. */
  const scrollToBottomOf = async (locator, above) => {
    await locator.evaluate((el, gap) => window.scrollBy(0, el.getBoundingClientRect().bottom - (innerHeight - gap)), above);
    await frames(page);
  };
  /** The row of a landing: where the focus went, whether it is in sight with its whole ring, and the view's move. */
  const row = (what, l) => [what, l.layer === "page" ? "in place" : l.layer, l.inSight && l.ring === "", l.heading, l.moved];

  test("at 320 × 568 and 1280 × 720 a closed error, a restore, the removed examples and the last draft discarded land beside their opener", async () => {
    const backup = join(files, "sicherung.json");
    s.core.queueDialog(backup);
    await showScreen(page, "Backups");
    await page.getByRole("button", { name: "JSON exportieren" }).click();
    await page.locator(".notice", { hasText: "JSON-Backup exportiert." }).waitFor();

    const book = (await loadData(s)).articles.length;
    const seen = [];
    const openers = [];
    for (const [width, height] of [
      [320, 568],
      [1280, 720],
    ]) {
      const size = `${width} × ${height}`;
      await resizeWindow(page, width, height);

      // A failed export shows the frame's error above the page; its close button goes with it,
      // and the content below stays where it lies.
      await page.route("**/__invoke__", async (route) => {
        const { cmd } = JSON.parse(route.request().postData() ?? "{}");
        if (cmd !== "export_file") return route.fallback();
        return route.fulfill({ contentType: "application/json", body: JSON.stringify({ err: "Export nicht möglich: Ziel ist keine reguläre Datei" }) });
      });
      await showScreen(page, "Backups");
      await page.evaluate(() => window.scrollTo(0, 400));
      await frames(page);
      await focusWhereItLies(page.getByRole("button", { name: "Artikel exportieren" }));
      await page.keyboard.press("Enter");
      const close = page.getByRole("button", { name: "Fehler schließen" });
      await close.waitFor();
      await page.unroute("**/__invoke__");
      await focusWhereItLies(close);
      const closed = await landing(page, ".backup-card h2, .backup-card p, .import-panel h2", async () => {
        await page.keyboard.press("Enter");
        await close.waitFor({ state: "detached" });
      });
      seen.push(row(`"Fehler schließen" at ${size}`, closed));

      // The examples' section goes with them, at the end of the settings.
      await showScreen(page, "Einstellungen");
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      await frames(page);
      await focusWhereItLies(page.getByRole("button", { name: "Beispiele löschen" }));
      await page.keyboard.press("Enter");
      const examples = page.getByRole("dialog", { name: "Beispieldaten löschen" });
      await examples.waitFor();
      const removed = await landing(page, ".settings-section:not(:has(.danger-text)) :is(h2, h3, label), .settings-save button", async () => {
        await examples.getByRole("button", { name: "Beispiele löschen" }).press("Enter");
        await examples.waitFor({ state: "detached" });
        await page.locator(".notice", { hasText: "Beispieldaten gelöscht." }).waitFor();
      });
      seen.push(row(`removing the examples at ${size}`, removed));

      // A draft for the top bar, which the restore's reload brings in.
      await s.addDraft("Letzter Entwurf");

      // The restore brings the examples back for the next size.
      await showScreen(page, "Backups");
      const check = page.getByRole("button", { name: "Import prüfen" });
      await scrollToBottomOf(check, 120);
      await focusWhereItLies(check);
      s.core.queueDialog(backup);
      await page.keyboard.press("Enter");
      const preview = page.getByRole("dialog", { name: "Importvorschau" });
      await preview.waitFor();
      const restored = await landing(page, "main h2, main p", async () => {
        await preview.getByRole("button", { name: "Import bestätigen" }).press("Enter");
        await preview.waitFor({ state: "detached" });
        await page.locator(".notice", { hasText: "Import abgeschlossen." }).waitFor();
      });
      seen.push(row(`a restore at ${size}`, restored));
      openers.push([`a restore at ${size}`, restored.name]);

      // The last draft: its button goes from the top bar with it.
      await showScreen(page, "Artikel");
      await page.evaluate(() => window.scrollTo(0, 600));
      await frames(page);
      const drafts = page.locator(".draft-button");
      await focusWhereItLies(drafts);
      await page.keyboard.press("Enter");
      const review = page.getByRole("dialog", { name: "Entwurf prüfen" });
      await review.waitFor();
      const discarded = await landing(page, ".table-link strong", async () => {
        await review.getByRole("button", { name: "Verwerfen" }).press("Enter");
        await page.getByRole("alertdialog", { name: "Entwurf verwerfen" }).getByRole("button", { name: "Verwerfen" }).press("Enter");
        await review.waitFor({ state: "detached" });
        await page.locator(".notice", { hasText: "Entwurf verworfen." }).waitFor();
      });
      seen.push(row(`the last draft discarded at ${size}`, discarded));
      assert.equal(await drafts.count(), 0);
    }
    assert.deepEqual(
      seen,
      seen.map(([what]) => [what, "in place", true, false, 0]),
    );
    // The restore's opener is still there: the focus goes back to it.
    assert.deepEqual(
      openers,
      openers.map(([what]) => [what, "Import prüfen"]),
    );
    // The last restore brought the examples back: the book is whole as it was exported.
    assert.equal((await loadData(s)).articles.length, book);
    assert.deepEqual(s.consoleErrors, []);
  });
});
