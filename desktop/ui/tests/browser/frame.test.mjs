// The built page in chromium against the real core: start-up, the error banner, actions whose
// command answers null, the dialog's focus rules, the three breakpoints, the content security
// policy and the fonts.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir, readdir, unlink, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { onboarded, openSession, outputDir, dist, resizeWindow as resize, skipReason } from "./session.mjs";
import { imageStats } from "./pixels.mjs";

const missing = skipReason();

describe("the built page against the core", { skip: missing ?? false }, () => {
  let s;
  before(async () => {
    s = await openSession();
  });
  after(async () => {
    await s?.close();
  });

  test("holds exactly the page, one script, one stylesheet, the icon and 68 font files", async () => {
    const files = (await readdir(join(dist, "assets"))).sort();
    assert.equal(files.length + 1, 72);
    assert.equal(files.filter((f) => f.endsWith(".js")).length, 1);
    assert.equal(files.filter((f) => f.endsWith(".css")).length, 1);
    assert.ok(files.includes("quorvel-icon-q2YBt-Ds.png"));
    assert.equal(files.filter((f) => /\.woff2?$/.test(f)).length, 68);
  });

  test("a new data folder starts on the onboarding", async () => {
    await s.open();
    await s.page.locator(".onboarding-shell").waitFor();
    assert.equal(await s.page.title(), "Quorvel");
    assert.equal(await s.page.getAttribute("html", "lang"), "de");
    assert.match(await s.page.locator(".onboarding-title").innerText(), /Alles im Blick\./);
  });

  test("an onboarded data folder starts on the overview with the seven pages", async () => {
    const answer = await s.core.call("update_settings", { patch: onboarded });
    assert.ok("ok" in answer, JSON.stringify(answer));
    await s.page.reload();
    await s.page.locator(".app-shell").waitFor();
    assert.equal(await s.page.locator(".content h1").innerText(), "Übersicht");
    const nav = s.page.getByRole("navigation", { name: "Hauptnavigation" });
    assert.deepEqual(await nav.locator(".nav-item").allInnerTexts(), [
      "Übersicht",
      "Artikel",
      "Betriebsausgaben",
      "Aufgaben",
      "Auswertung",
      "Backups",
      "Einstellungen",
    ]);
    assert.equal(await nav.locator('[aria-current="page"]').innerText(), "Übersicht");
    await nav.getByRole("button", { name: "Backups" }).click();
    assert.equal(await s.page.locator(".content h1").innerText(), "Backups & Export");
    assert.match(await s.page.locator(".breadcrumb").innerText(), /Arbeitsbereich\s+Backups/);
    await nav.getByRole("button", { name: "Übersicht" }).click();
  });

  test("a failing command shows the core's text unchanged in the banner and keeps the dialog", async () => {
    const { draft, file } = await s.addDraft("Lederjacke");
    await s.page.reload();
    await s.page.locator(".draft-button").click();
    const dialog = s.page.getByRole("dialog", { name: "Entwurf prüfen" });
    await dialog.waitFor();
    await unlink(file);
    const expected = await s.core.call("save_draft", { id: draft.id });
    assert.ok("err" in expected, "the core refuses a draft that is gone");
    await dialog.getByRole("button", { name: "Als Artikel speichern" }).click();
    const banner = s.page.getByRole("alert");
    await banner.waitFor();
    assert.equal(await banner.locator("span").innerText(), expected.err);
    assert.equal(await dialog.count(), 1);
    await dialog.getByRole("button", { name: "Später prüfen" }).click();
    await s.page.getByRole("button", { name: "Fehler schließen" }).click();
    assert.equal(await s.page.locator(".error-banner").count(), 0);
  });

  test("a command that answers null reloads the data and shows its notice", async () => {
    await s.addDraft("Vase");
    await s.addDraft("Teller");
    await s.page.reload();
    const button = s.page.locator(".draft-button");
    assert.equal((await button.innerText()).trim(), "2 Entwürfe prüfen");
    await button.click();
    const dialog = s.page.getByRole("dialog", { name: "Entwurf prüfen" });
    await dialog.getByRole("button", { name: "Verwerfen" }).click();
    await dialog.getByRole("alertdialog", { name: "Entwurf verwerfen" }).getByRole("button", { name: "Verwerfen" }).click();
    const notice = s.page.locator(".notice");
    await notice.waitFor();
    assert.equal(await notice.locator("span").innerText(), "Entwurf verworfen.");
    assert.equal(await dialog.count(), 0);
    assert.equal(await s.page.locator(".error-banner").count(), 0);
    assert.equal((await button.innerText()).trim(), "1 Entwurf prüfen");
    await s.page.getByRole("button", { name: "Hinweis schließen" }).click();
    assert.equal(await notice.count(), 0);
  });

  test("a dialog takes the focus, keeps Tab inside, closes on Escape and gives the focus back", async () => {
    const { page } = s;
    const opener = page.locator(".draft-button");
    await opener.focus();
    await opener.press("Enter");
    const dialog = page.getByRole("dialog", { name: "Entwurf prüfen" });
    await dialog.waitFor();
    const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim() || document.activeElement?.getAttribute("aria-label"));
    assert.equal(await focused(), "Schließen");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(), "Als Artikel speichern");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "Schließen");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "Verwerfen");
    await page.keyboard.press("Escape");
    assert.equal(await dialog.count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement?.className), "draft-button");

    await page.locator(".top-actions .button-primary").click();
    const form = page.getByRole("dialog", { name: "Artikel erfassen" });
    await form.waitFor();
    await page.mouse.click(5, 400);
    assert.equal(await form.count(), 0, "a press on the backdrop closes the dialog");
  });

  test("the frame at 1280 × 820 shows the sidebar and no menu button", async () => {
    const { page } = s;
    await resize(page, 1280, 820);
    const sidebar = await page.locator(".sidebar").boundingBox();
    assert.equal(sidebar.x, 0);
    assert.equal(sidebar.width, 236);
    assert.equal(await page.locator(".mobile-menu").isVisible(), false);
    await mkdir(outputDir, { recursive: true });
    const shot = await page.screenshot({ path: join(outputDir, "frame-1280x820.png") });
    const stats = await imageStats(s.context, shot);
    assert.equal(stats.width, 1280);
    assert.equal(stats.height, 820);
    assert.ok(stats.colours > 50, `the screenshot has ${stats.colours} colours`);
    assert.ok(stats.dominantShare < 0.9, `one colour covers ${stats.dominantShare} of the screenshot`);
  });

  test("at 849 pixels the sidebar hides until the menu button opens it; at 851 there is no menu button", async () => {
    const { page } = s;
    const slide = () => page.evaluate(() => parseFloat(getComputedStyle(document.querySelector(".sidebar")).transitionDuration));
    await resize(page, 849, 820);
    assert.equal(await slide(), 0.2);
    await page.emulateMedia({ reducedMotion: "reduce" });
    assert.ok((await slide()) < 0.001, "under reduced motion the sidebar does not slide");
    await resize(page, 851, 820);
    assert.equal(await page.locator(".mobile-menu").isVisible(), false);
    await resize(page, 849, 820);
    const menu = page.getByRole("button", { name: "Navigation öffnen" });
    assert.equal(await menu.isVisible(), true);
    await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().right <= 0);
    assert.equal(await page.locator(".sidebar").isVisible(), true, "the sidebar is only moved out of view");
    await menu.click();
    await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
    await page.getByRole("button", { name: "Auswertung" }).click();
    assert.equal(await page.locator(".sidebar.sidebar-open").count(), 0, "choosing a page closes the sidebar");
    assert.equal(await page.locator(".content h1").innerText(), "Auswertung");
  });

  test("at 600 pixels the top bar is 64 pixels high and its buttons show only icon and dot", async () => {
    const { page } = s;
    await resize(page, 600, 820);
    const bar = await page.locator(".topbar").boundingBox();
    assert.equal(bar.height, 64);
    const primary = await page.locator(".top-actions .button-primary").boundingBox();
    assert.ok(primary.width < 50, `primary button ${primary.width} px wide`);
    const drafts = await page.locator(".draft-button").boundingBox();
    assert.ok(drafts.width < 40, `drafts button ${drafts.width} px wide`);
    assert.equal(await page.getByRole("button", { name: /Artikel erfassen/ }).count(), 1, "the label stays readable to screen readers");
    assert.equal(await page.locator(".period-label").count() === 0 || !(await page.locator(".period-label").isVisible()), true);
    await resize(page, 1280, 820);
  });

  test("the page broke no rule of its content security policy and loaded everything from its own origin", async () => {
    const { page } = s;
    await page.getByRole("button", { name: "Übersicht" }).click();
    await page.waitForFunction(() => {
      const loaded = [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, ""));
      return loaded.includes("IBM Plex Sans") && loaded.includes("IBM Plex Mono");
    });
    const violations = await page.evaluate(() => window.__QUORVEL_VIOLATIONS__);
    assert.deepEqual(violations, []);
    assert.deepEqual(s.consoleErrors, []);
    const foreign = s.requests.filter((url) => !url.startsWith(s.server.origin + "/"));
    assert.deepEqual(foreign, []);
    const fontRequests = s.requests.filter((url) => /\.woff2?$/.test(url));
    assert.ok(fontRequests.some((u) => u.includes("ibm-plex-sans-latin-")), "IBM Plex Sans came from the page's origin");
    assert.ok(fontRequests.some((u) => u.includes("ibm-plex-mono-latin-")), "IBM Plex Mono came from the page's origin");
    const loaded = await page.evaluate(() =>
      [...document.fonts].filter((f) => f.status === "loaded").map((f) => `${f.family.replace(/"/g, "")} ${f.weight}`),
    );
    assert.ok(loaded.includes("IBM Plex Sans 400"), loaded.join(", "));
    assert.ok(loaded.includes("IBM Plex Mono 500"), loaded.join(", "));
    await writeFile(join(outputDir, "requests.txt"), s.requests.join("\n") + "\n");
  });
});
