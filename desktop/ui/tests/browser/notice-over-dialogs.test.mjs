// A notice left from an earlier action stays in the window's bottom right corner until it is
// closed. In chromium against the real core, at 1280, 375 and 320 pixels, with such a notice
// shown: every dialog, form and the drawer is opened, and its main button must be the element at
// its own centre (a press there reaches it, not the notice), no part of the dialog's box may lie
// under the notice, and the notice is still there. On the page itself, the last button can be
// scrolled clear of the notice.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { callCore, closeLayers, localToday as today, openSession, resizeWindow, seedExamples, sellToday, showScreen, skipReason } from "./session.mjs";

const missing = skipReason();

describe("a notice beside the open dialogs", { skip: missing ?? false }, () => {
  let s;
  let page;

  const core = (cmd, args) => callCore(s, cmd, args);

  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    const { articleId: vase } = await sellToday(s, "Keramikvase");
    await core("change_status", { id: vase, status: "Bezahlt" });
    await s.addDraft("Lederjacke braun");
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);

    // The notice of a real action, left open.
    await page.getByRole("navigation").getByRole("button", { name: "Aufgaben" }).click();
    await page.getByRole("button", { name: "Aufgabe erstellen" }).click();
    await page.locator("#task-title").fill("Kamera reinigen");
    await page.locator("form.operation-form").getByRole("button", { name: "Speichern" }).click();
    await page.locator(".notice", { hasText: "Aufgabe erstellt." }).waitFor();
  });
  after(async () => {
    await s?.close();
  });

  const resize = (width, height) => resizeWindow(page, width, height);
  const show = (name) => showScreen(page, name);
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  async function openDrawer(name) {
    await show("Artikel");
    await page.locator(".table-link", { hasText: name }).click();
    await drawer().waitFor();
  }
  async function fromDrawer(article, button, dialog) {
    await openDrawer(article);
    await drawer().getByRole("button", { name: button, exact: true }).click();
    await page.getByRole("dialog", { name: dialog }).waitFor();
  }

  // Where the main button is: the dialog (by its title), how to open it, the button's name.
  const overlays = [
    ["Artikel erfassen", () => page.locator(".topbar .button-primary").click(), "Artikel speichern"],
    ["Artikel bearbeiten", () => fromDrawer("Wollmantel marine", "Bearbeiten", "Artikel bearbeiten"), "Änderungen speichern"],
    ["Verkauf erfassen", () => fromDrawer("Wollmantel marine", "Verkauf erfassen", "Verkauf erfassen"), "Verkauf speichern"],
    ["Artikeldetails", () => openDrawer("Keramikvase"), "Artikel archivieren"],
    ["Versand erfassen", () => fromDrawer("Keramikvase", "Versand erfassen", "Versand erfassen"), "Versand speichern"],
    ["Rückgabe erfassen", () => fromDrawer("Keramikvase", "Rückgabe erfassen", "Rückgabe erfassen"), "Rückgabe bestätigen"],
    ["Verkauf stornieren", () => fromDrawer("Keramikvase", "Verkauf stornieren", "Verkauf stornieren"), "Stornierung bestätigen"],
    ["Entwurf prüfen", () => page.locator(".draft-button").click(), "Als Artikel speichern"],
    [
      "Ansicht speichern",
      async () => {
        await show("Artikel");
        await page.locator(".content").getByRole("button", { name: "Ansicht speichern" }).click();
      },
      "Ansicht speichern",
    ],
    [
      "Beispieldaten löschen",
      async () => {
        await show("Einstellungen");
        await page.locator(".content").getByRole("button", { name: "Beispiele löschen" }).click();
      },
      "Beispiele löschen",
    ],
  ];

  /** What lies at the centre of the button once it is scrolled into its box, and whether the box and the notice overlap. */
  async function measure(dialogName, buttonName) {
    const dialog = page.getByRole("dialog", { name: dialogName });
    await dialog.waitFor();
    const button = dialog.getByRole("button", { name: buttonName, exact: true }).last();
    await button.evaluate((el) => el.scrollIntoView({ block: "nearest" }));
    return button.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      const box = el.closest('[role="dialog"]').getBoundingClientRect();
      const notice = document.querySelector(".notice")?.getBoundingClientRect();
      const overlap =
        notice !== undefined &&
        box.left < notice.right && notice.left < box.right && box.top < notice.bottom && notice.top < box.bottom;
      return {
        reachable: hit !== null && el.contains(hit),
        hit: hit ? `${hit.tagName}.${hit.className}` : "nothing",
        overlap,
        notice: notice !== undefined,
        inWindow: r.top >= 0 && r.bottom <= window.innerHeight && r.left >= 0 && r.right <= window.innerWidth,
      };
    });
  }

  for (const [width, height] of [
    [1280, 820],
    [375, 800],
    [320, 640],
  ]) {
    test(`at ${width} × ${height} the main button of every dialog is the element at its own centre`, async () => {
      await resize(width, height);
      const faults = [];
      for (const [dialogName, open, buttonName] of overlays) {
        await open();
        const m = await measure(dialogName, buttonName);
        if (!m.notice) faults.push(`${dialogName}: the notice is gone`);
        if (!m.reachable) faults.push(`${dialogName}: "${buttonName}" is covered by ${m.hit}`);
        if (!m.inWindow) faults.push(`${dialogName}: "${buttonName}" is not inside the window`);
        if (m.overlap) faults.push(`${dialogName}: the notice lies over the dialog's box`);
        await closeLayers(page);
      }
      assert.deepEqual(faults, []);
    });
  }

  test("at 320 × 640 the page's last button scrolls clear of the notice its own press left", async () => {
    await resize(320, 640);
    await show("Einstellungen");
    const save = page.getByRole("button", { name: "Einstellungen speichern" });
    await save.click();
    await page.locator(".notice", { hasText: "Einstellungen gespeichert." }).waitFor();
    // Scrolled as far down as the page goes, the button is where a second press must reach it.
    await page.evaluate(() => window.scrollTo(0, document.scrollingElement.scrollHeight));
    const covered = await save.evaluate((el) => {
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      return hit === null || !el.contains(hit) ? `${hit?.tagName}.${hit?.className}` : "";
    });
    assert.equal(covered, "");
    assert.equal(await page.locator(".notice").count(), 1, "the notice stays until it is closed");
  });
});
