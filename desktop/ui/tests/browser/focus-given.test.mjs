// The focus that the page gives, in chromium against the real core. Closing a layer (Escape,
// "Schließen", a press beside it, a save, a discard) puts the focus back on the control that
// opened it, the name of the row for a drawer opened from a row, and moves the page no further:
// in a long list scrolled far down, and for the layers of the sticky top bar at three sizes. A
// control gone with its action (the bulk archive, "Fehler schließen", removing the examples)
// hands the focus to a control in sight near it, never to the heading at the top. And every stop
// of the forms, the import preview, the draft review and the drawer in a short window shows its
// whole focus ring.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  callCore,
  closeLayers,
  frames,
  loadData,
  openSession,
  resizeWindow,
  seedArticles,
  seedExamples,
  sellToday,
  settled,
  showScreen,
  skipReason,
} from "./session.mjs";
import { focusStop, focusWhereItLies, landing as landingOn, sweep } from "./focus.mjs";

const missing = skipReason();

describe("the focus that the page gives", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;

  before(async () => {
    s = await openSession();
    page = s.page;
    files = await mkdtemp(join(tmpdir(), "quorvel-focus-given-"));
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    await seedArticles(s, 60);
    for (let i = 1; i <= 16; i += 1) await s.addDraft(`Entwurf ${i}`);
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  const scrollY = () => page.evaluate(() => Math.round(window.scrollY));
  /** The focused element's text or label, and whether it is the element marked `data-opener`. */
  const focused = () =>
    page.evaluate(() => {
      const el = document.activeElement;
      return {
        name: (el?.getAttribute("aria-label") || el?.textContent || el?.tagName || "").replace(/\s+/g, " ").trim().slice(0, 40),
        opener: el?.hasAttribute("data-opener") ?? false,
      };
    });
  /** Where the list lies in the window: the first row wholly below the top bar, and its top. */
  const listPlace = () =>
    page.evaluate(() => {
      const row = [...document.querySelectorAll(".table-link")].find((b) => b.getBoundingClientRect().top > 150);
      return { name: row.querySelector("strong").textContent, top: row.getBoundingClientRect().top };
    });
  /** How far that row has moved in the window since; a row added above it moves nothing in sight. */
  const listMoved = (place) =>
    page.evaluate(({ name, top }) => {
      const row = [...document.querySelectorAll(".table-link")].find((b) => b.querySelector("strong").textContent === name);
      return row ? Math.round(row.getBoundingClientRect().top - top) : "gone";
    }, place);
  /** Scrolls the window to `y`, then answers the name of the first row lying wholly below `below` px. */
  async function rowAt(y, below = 300) {
    await page.evaluate((top) => window.scrollTo(0, top), y);
    await frames(page);
    return page.evaluate(
      (min) => [...document.querySelectorAll(".table-link")].find((b) => b.getBoundingClientRect().top > min)?.querySelector("strong").textContent,
      below,
    );
  }
  /** A press of the mouse at the middle of `locator`, where it lies: no scroll into view first. */
  async function pressOn(locator) {
    const box = await locator.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }

  test("the drawer opened from a row's cell or name and closed any way leaves the focus on that row's name, the list unmoved", async () => {
    await resizeWindow(page, 1280, 820);
    await showScreen(page, "Artikel");
    const seen = [];
    for (const close of ["Escape", "Schließen", "a press beside it"]) {
      for (const open of ["a cell", "the name"]) {
        const name = await rowAt(2000);
        const row = page.locator("tr", { hasText: name });
        const before = await scrollY();
        await pressOn(open === "a cell" ? row.locator("td").nth(3) : row.locator(".table-link"));
        await drawer().waitFor();
        await settled(page);
        if (close === "Escape") await page.keyboard.press("Escape");
        else if (close === "Schließen") await pressOn(drawer().getByRole("button", { name: "Schließen" }));
        else await page.mouse.click(100, 400);
        await drawer().waitFor({ state: "detached" });
        await frames(page);
        const f = await focused();
        seen.push([`opened by ${open}, closed by ${close}`, f.name.startsWith(name), (await scrollY()) - before]);
      }
    }
    assert.deepEqual(
      seen,
      seen.map(([what]) => [what, true, 0]),
    );
  });

  test("a save from the drawer of a row's cell leaves the focus on that row's name where the row now lies", async () => {
    await resizeWindow(page, 1280, 820);
    await showScreen(page, "Artikel");
    const seen = [];
    for (const [button, form] of [
      ["Bearbeiten", "Artikel bearbeiten"],
      ["Verkauf erfassen", "Verkauf erfassen"],
    ]) {
      const name = await rowAt(2000);
      await pressOn(page.locator("tr", { hasText: name }).locator("td").nth(3));
      await drawer().waitFor();
      await settled(page);
      await pressOn(drawer().getByRole("button", { name: button }));
      const dialog = page.getByRole("dialog", { name: form });
      await dialog.waitFor();
      // Saved as it stands: the change moves the row to the top of "Zuletzt geändert".
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      await page.locator(".notice").waitFor();
      await page.waitForFunction(() => document.activeElement !== document.body);
      const f = await focusStop(page);
      seen.push([button, f.name.startsWith(name), f.inSight]);
    }
    assert.deepEqual(seen, [
      ["Bearbeiten", true, true],
      ["Verkauf erfassen", true, true],
    ]);
  });

  // Each layer of the top bar: its button, how it is opened and closed, and what closes it.
  const topBarLayers = [
    ["drafts", ".draft-button", "Entwurf prüfen", "Escape"],
    ["drafts", ".draft-button", "Entwurf prüfen", "Schließen"],
    ["drafts", ".draft-button", "Entwurf prüfen", "save"],
    ["drafts", ".draft-button", "Entwurf prüfen", "discard"],
    ["new article", ".topbar .button-primary", "Artikel erfassen", "Escape"],
    ["new article", ".topbar .button-primary", "Artikel erfassen", "Schließen"],
    ["new article", ".topbar .button-primary", "Artikel erfassen", "save"],
    ["new article", ".topbar .button-primary", "Artikel erfassen", "discard"],
    ["menu", ".mobile-menu", null, "Escape"],
  ];

  /** Closes the open layer of the top bar the given way, by keyboard or by mouse. */
  async function closeTopBarLayer(dialogName, how, byKeyboard) {
    const dialog = dialogName ? page.getByRole("dialog", { name: dialogName }) : null;
    const activate = (locator) => (byKeyboard ? focusWhereItLies(locator).then(() => page.keyboard.press("Enter")) : pressOn(locator));
    if (how === "Escape") await page.keyboard.press("Escape");
    else if (how === "Schließen") await activate(dialog.getByRole("button", { name: "Schließen" }));
    else if (how === "save" && dialogName === "Entwurf prüfen") await activate(dialog.getByRole("button", { name: "Als Artikel speichern" }));
    else if (how === "save") {
      await dialog.getByLabel("Name").fill("Stehlampe");
      await activate(dialog.getByRole("button", { name: "Artikel speichern" }));
    } else if (dialogName === "Entwurf prüfen") {
      await activate(dialog.getByRole("button", { name: "Verwerfen" }));
      await activate(page.getByRole("alertdialog", { name: "Entwurf verwerfen" }).getByRole("button", { name: "Verwerfen" }));
    } else {
      await dialog.getByLabel("Name").fill("Stehlampe");
      await page.keyboard.press("Escape");
      await activate(page.getByRole("alertdialog", { name: "Ungespeicherte Änderungen" }).getByRole("button", { name: "Verwerfen" }));
    }
    if (dialog) await dialog.waitFor({ state: "detached" });
    else await page.waitForFunction(() => !document.querySelector(".sidebar-open"));
    await settled(page);
  }

  for (const [width, height] of [
    [640, 360],
    [320, 568],
    [1280, 720],
  ]) {
    test(`at ${width} × ${height} a layer of the top bar closed any way gives the focus back to its button, the page unmoved`, async () => {
      await resizeWindow(page, width, height);
      await showScreen(page, "Artikel");
      const seen = [];
      for (const [what, selector, dialogName, how] of topBarLayers) {
        if (what === "menu" && width > 850) continue;
        for (const byKeyboard of [true, false]) {
          await page.evaluate(() => window.scrollTo(0, 900));
          await frames(page);
          const button = page.locator(selector);
          await button.evaluate((el) => el.setAttribute("data-opener", ""));
          const before = await listPlace();
          if (byKeyboard) {
            await focusWhereItLies(button);
            await page.keyboard.press("Enter");
          } else await pressOn(button);
          if (dialogName) await page.getByRole("dialog", { name: dialogName }).waitFor();
          else await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
          await settled(page);
          await closeTopBarLayer(dialogName, how, byKeyboard);
          await frames(page);
          const f = await focused();
          seen.push([`${what} closed by ${how} ${byKeyboard ? "by keyboard" : "by mouse"}`, f.opener, await listMoved(before)]);
          await button.evaluate((el) => el.removeAttribute("data-opener"));
        }
      }
      assert.deepEqual(
        seen,
        seen.map(([what]) => [what, true, 0]),
      );
      assert.deepEqual(s.consoleErrors, []);
    });
  }

  const landing = async (what, anchor, act) => {
    const l = await landingOn(page, anchor, act);
    return [what, l.inSight, l.heading, l.moved];
  };

  test("a control gone with its action hands the focus to a control in sight near it, the page unmoved", async () => {
    await resizeWindow(page, 1280, 720);
    const seen = [];

    await showScreen(page, "Artikel");
    await page.getByLabel("Artikel suchen").fill("Artikel 0");
    await page.getByRole("button", { name: "Sammelaktionen" }).click();
    await page.getByRole("button", { name: "Alle Treffer auswählen" }).click();
    await page.evaluate(() => window.scrollTo(0, 300));
    await frames(page);
    await focusWhereItLies(page.getByRole("button", { name: "Ausgewählte archivieren" }));
    await page.keyboard.press("Enter");
    const question = page.getByRole("alertdialog", { name: "Sammelarchivierung bestätigen" });
    await question.waitFor();
    seen.push(
      // The question goes from below the panel's buttons, where the user is.
      await landing("the bulk archive", ".bulk-actions button", async () => {
        await question.getByRole("button", { name: "Archivieren" }).press("Enter");
        await page.locator(".notice", { hasText: "Artikel aktualisiert." }).waitFor();
      }),
    );
    await page.getByRole("button", { name: "Auswahl schließen" }).click();
    await page.getByLabel("Artikel suchen").fill("");

    // A failed export shows the frame's error; its close button goes with it.
    await page.route("**/__invoke__", async (route) => {
      const { cmd } = JSON.parse(route.request().postData() ?? "{}");
      if (cmd !== "export_file") return route.fallback();
      return route.fulfill({ contentType: "application/json", body: JSON.stringify({ err: "Export nicht möglich: Ziel ist keine reguläre Datei" }) });
    });
    await showScreen(page, "Backups");
    await page.evaluate(() => window.scrollTo(0, 400));
    await frames(page);
    await focusWhereItLies(page.getByRole("button", { name: "JSON exportieren" }));
    await page.keyboard.press("Enter");
    const close = page.getByRole("button", { name: "Fehler schließen" });
    await close.waitFor();
    await page.unroute("**/__invoke__");
    await focusWhereItLies(close);
    seen.push(
      await landing('"Fehler schließen"', ".backup-card h2, .backup-card p", async () => {
        await page.keyboard.press("Enter");
        await close.waitFor({ state: "detached" });
      }),
    );

    // The examples' section goes with them, at the end of the settings.
    await showScreen(page, "Einstellungen");
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await frames(page);
    await focusWhereItLies(page.getByRole("button", { name: "Beispiele löschen" }));
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: "Beispieldaten löschen" });
    await dialog.waitFor();
    seen.push(
      await landing("removing the examples", ".settings-intro h2", async () => {
        await dialog.getByRole("button", { name: "Beispiele löschen" }).press("Enter");
        await dialog.waitFor({ state: "detached" });
        await page.locator(".notice", { hasText: "Beispieldaten gelöscht." }).waitFor();
      }),
    );

    assert.deepEqual(
      seen,
      seen.map(([what]) => [what, true, false, 0]),
    );
    assert.equal((await loadData(s)).articles.filter((a) => a.status === "Archiviert").length, 9);
  });

  test("by keyboard at 320 × 568 the export button at the window's bottom is brought just clear of the notice its export leaves", async () => {
    await resizeWindow(page, 320, 568);
    await showScreen(page, "Backups");
    const button = page.getByRole("button", { name: "JSON exportieren" });
    // 10 px above the window's bottom: in sight with its ring, as Tab leaves it.
    await button.evaluate((el) => window.scrollBy(0, el.getBoundingClientRect().bottom - (innerHeight - 10)));
    await frames(page);
    await focusWhereItLies(button);
    s.core.queueDialog(join(files, "unten.json"));
    await page.keyboard.press("Enter");
    await page.locator(".notice", { hasText: "JSON-Backup exportiert." }).waitFor();
    await page.waitForFunction(() => document.activeElement?.textContent?.includes("JSON exportieren") && !document.activeElement.disabled);
    const f = await focusStop(page);
    const clear = await button.evaluate((el) => Math.round(document.querySelector(".notice").getBoundingClientRect().top - el.getBoundingClientRect().bottom));
    // Clear of the notice with its ring, by no more than the room the page keeps free above the
    // notice (10 px) and the focus's gap (8 px): not centred.
    assert.deepEqual([f.inSight, f.ring, clear >= 6 && clear <= 19], [true, "", true], `${clear} px above the notice`);
  });

  test("at 320 × 568 and 640 × 360 every stop of the sale and shipment forms, the import preview, the draft review and the drawer shows its whole ring", async () => {
    const sale = await sellToday(s, "Artikel 50");
    await callCore(s, "change_status", { id: sale.articleId, status: "Bezahlt" });
    await page.reload();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
    const faults = [];
    const walk = async (where, layer) => {
      await settled(page);
      for (const key of ["Tab", "Shift+Tab"]) faults.push(...(await sweep(page, where, key, 12, layer)).faults);
      await closeLayers(page);
    };
    const openDrawer = async (name) => {
      await page.getByLabel("Artikel suchen").fill(name);
      await page.locator(".table-link", { hasText: name }).click();
      await drawer().waitFor();
    };

    for (const [width, height] of [
      [320, 568],
      [640, 360],
    ]) {
      const size = `${width} × ${height}`;
      await resizeWindow(page, width, height);
      await showScreen(page, "Artikel");
      await openDrawer("Artikel 49");
      await walk(`drawer at ${size}`, "Artikeldetails");
      await openDrawer("Artikel 49");
      await drawer().getByRole("button", { name: "Verkauf erfassen" }).click();
      await walk(`sale form at ${size}`, "Verkauf erfassen");
      await openDrawer("Artikel 50");
      await drawer().getByRole("button", { name: "Versand erfassen" }).click();
      await walk(`shipment form at ${size}`, "Versand erfassen");
      await page.getByLabel("Artikel suchen").fill("");
      await page.locator(".draft-button").click();
      await walk(`draft review at ${size}`, "Entwurf prüfen");

      // The preview after a failed import offers "Datei erneut prüfen".
      const file = join(files, `sicherung-${width}.json`);
      s.core.queueDialog(file);
      await showScreen(page, "Backups");
      await page.getByRole("button", { name: "JSON exportieren" }).click();
      await page.locator(".notice", { hasText: "JSON-Backup exportiert." }).waitFor();
      await page.route("**/__invoke__", async (route) => {
        const { cmd } = JSON.parse(route.request().postData() ?? "{}");
        if (cmd !== "confirm_import") return route.fallback();
        return route.fulfill({ contentType: "application/json", body: JSON.stringify({ err: "Die Datei konnte nicht gelesen werden." }) });
      });
      s.core.queueDialog(file);
      await page.getByRole("button", { name: "Import prüfen" }).click();
      await page.getByRole("dialog", { name: "Importvorschau" }).getByRole("button", { name: "Import bestätigen" }).click();
      await page.getByRole("button", { name: "Datei erneut prüfen" }).waitFor();
      await page.unroute("**/__invoke__");
      await walk(`import preview at ${size}`, "Importvorschau");
      await showScreen(page, "Artikel");
    }
    assert.deepEqual(faults, []);
  });
});
