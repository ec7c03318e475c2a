// The keyboard path through the frame, in chromium against the real core: the narrow navigation
// (closed: out of the Tab order; opened: the focus inside; closed again: the focus back on the
// menu button), the first focus of each dialog (the first field where it asks for input), every
// confirmation taking the focus and giving it back, Escape closing only the topmost overlay, and
// the focus after actions that remove the pressed control staying in the screen, never the body.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { callCore, closeLayers, loadData, localToday as today, openSession, resizeWindow, seedExamples, sellToday, skipReason } from "./session.mjs";

const missing = skipReason();

describe("the keyboard path", { skip: missing ?? false }, () => {
  let s;
  let page;

  const core = (cmd, args) => callCore(s, cmd, args);

  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    await sellToday(s, "Keramikvase");
    for (const title of ["Mantel fotografieren", "Kamera reinigen", "Vase verpacken"]) {
      await core("save_task", { id: null, input: { title, articleId: "", dueAt: "", note: "" } });
    }
    await core("save_expense", {
      id: null,
      input: { title: "Klebeband", category: "Material", amountCents: 390, incurredAt: today(), note: "" },
    });
    await s.addDraft("Lederjacke braun");
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  const resize = (width, height) => resizeWindow(page, width, height);
  const nav = (name) => page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name });
  const menu = () => page.getByRole("button", { name: "Navigation öffnen" });
  async function show(name) {
    if (await menu().isVisible()) await menu().click();
    await nav(name).click();
    await page.locator(".content h1", { hasText: name }).waitFor();
  }
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  async function openDrawer(name) {
    await show("Artikel");
    await page.locator(".table-link", { hasText: name }).click();
    await drawer().waitFor();
  }
  /** The focused element: its tag, its name (label, aria-label or text), and the dialog, alert dialog or landmark it is in. */
  const focused = () =>
    page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return { name: "body" };
      // A label wrapped around its select holds the options' texts too.
      const label = el.labels?.[0]?.textContent.replace(el.textContent, "").trim();
      const name = label || el.getAttribute("aria-label") || el.textContent.trim();
      const holder = el.closest('[role="alertdialog"], [role="dialog"], main, aside, header');
      const where = holder?.getAttribute("role")
        ? holder.getAttribute("aria-label") || holder.querySelector("h2")?.textContent
        : holder?.tagName;
      return { tag: el.tagName, name, where };
    });
  /** Waits until the focus has settled somewhere other than the body, and reports it. */
  async function settledFocus() {
    await page.waitForFunction(() => document.activeElement && document.activeElement !== document.body);
    return focused();
  }

  for (const [width, height] of [
    [375, 800],
    [320, 640],
  ]) {
    test(`at ${width} × ${height} the closed navigation is out of the Tab order, opening and closing it moves the focus`, async () => {
      await resize(width, height);
      await show("Übersicht");
      // The navigation comes before the top bar in the page: going back from the menu button
      // must not enter it while it is closed.
      await menu().focus();
      const stops = [];
      for (let i = 0; i < 3; i += 1) {
        await page.keyboard.press("Shift+Tab");
        stops.push(await page.evaluate(() => Boolean(document.activeElement?.closest(".sidebar"))));
      }
      assert.deepEqual(stops, [false, false, false]);
      assert.equal(await menu().getAttribute("aria-expanded"), "false");

      await menu().focus();
      await page.keyboard.press("Enter");
      assert.deepEqual(await focused(), { tag: "BUTTON", name: "Übersicht", where: "ASIDE" });
      assert.equal(await menu().getAttribute("aria-expanded"), "true");
      await page.keyboard.press("Escape");
      assert.deepEqual(await focused(), { tag: "BUTTON", name: "Navigation öffnen", where: "HEADER" });
      assert.equal(await page.locator(".sidebar").evaluate((el) => el.inert), true);

      // Choosing a page from the keyboard closes the navigation and gives the focus back to the menu button.
      await page.keyboard.press("Enter");
      await page.keyboard.press("Tab");
      assert.deepEqual(await focused(), { tag: "BUTTON", name: "Artikel", where: "ASIDE" });
      await page.keyboard.press("Enter");
      await page.locator(".content h1", { hasText: "Artikel" }).waitFor();
      assert.deepEqual(await focused(), { tag: "BUTTON", name: "Navigation öffnen", where: "HEADER" });
      assert.equal(await page.locator(".sidebar").evaluate((el) => el.inert), true);
    });
  }

  test("at 1280 × 820 the navigation stays in the Tab order", async () => {
    await resize(1280, 820);
    await show("Übersicht");
    await page.locator(".topbar .button-primary").focus();
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Shift+Tab");
    assert.deepEqual(await focused(), { tag: "BUTTON", name: "Einstellungen", where: "ASIDE" });
  });

  test("each dialog opens with the focus on its first field, or on its close button when it asks for none", async () => {
    await resize(1280, 820);
    const cases = [
      [
        "Ansicht speichern",
        async () => {
          await show("Artikel");
          await page.locator(".content").getByRole("button", { name: "Ansicht speichern" }).click();
        },
        "Name der Ansicht",
      ],
      ["Artikel erfassen", () => page.locator(".topbar .button-primary").click(), "Name"],
      ["Verkauf erfassen", () => openDrawer("Wollmantel marine").then(() => drawer().getByRole("button", { name: "Verkauf erfassen" }).click()), "Verkaufsdatum"],
      ["Rückgabe erfassen", () => openDrawer("Keramikvase").then(() => drawer().getByRole("button", { name: "Rückgabe erfassen" }).click()), "Grund oder Hinweis"],
      ["Verkauf stornieren", () => openDrawer("Keramikvase").then(() => drawer().getByRole("button", { name: "Verkauf stornieren" }).click()), "Grund oder Hinweis"],
      ["Entwurf prüfen", () => page.locator(".draft-button").click(), "Schließen"],
      ["Artikeldetails", () => openDrawer("Keramikvase"), "Schließen"],
      [
        "Beispieldaten löschen",
        async () => {
          await show("Einstellungen");
          await page.locator(".content").getByRole("button", { name: "Beispiele löschen" }).click();
        },
        "Schließen",
      ],
    ];
    const seen = [];
    for (const [dialog, open, field] of cases) {
      await open();
      await page.getByRole("dialog", { name: dialog }).waitFor();
      const f = await focused();
      seen.push([dialog, f.name, f.where]);
      await closeLayers(page);
    }
    assert.deepEqual(
      seen,
      cases.map(([dialog, , field]) => [dialog, field, dialog]),
    );
  });

  test("a name typed into \"Ansicht speichern\" with a space reaches the field and saves the view", async () => {
    await show("Artikel");
    await page.locator(".content").getByRole("button", { name: "Ansicht speichern" }).click();
    const dialog = page.getByRole("dialog", { name: "Ansicht speichern" });
    await dialog.waitFor();
    await page.keyboard.type("Online bei Vinted");
    assert.equal(await dialog.getByLabel("Name der Ansicht").inputValue(), "Online bei Vinted");
    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual((await loadData(s)).settings.savedViews.map((v) => v.name), ["Online bei Vinted"]);
    assert.notEqual((await settledFocus()).name, "body");
  });

  test("every confirmation takes the focus, backs out on its first button or Escape and gives the focus back", async () => {
    await resize(1280, 820);
    // The confirmation (by its label), how to open it, the asking control, the first button inside.
    const cases = [
      [
        "Entwurf verwerfen",
        async () => {
          await page.locator(".draft-button").click();
          return page.getByRole("dialog", { name: "Entwurf prüfen" }).getByRole("button", { name: "Verwerfen" });
        },
        "Abbrechen",
      ],
      [
        "Archivierung bestätigen",
        async () => {
          await openDrawer("Wollmantel marine");
          return drawer().getByRole("button", { name: "Artikel archivieren" });
        },
        "Abbrechen",
      ],
      [
        "Ungespeicherte Änderungen",
        async () => {
          await page.locator(".topbar .button-primary").click();
          const form = page.getByRole("dialog", { name: "Artikel erfassen" });
          await form.getByLabel("Name").fill("Lampe");
          return form.getByRole("button", { name: "Abbrechen" });
        },
        "Weiter bearbeiten",
      ],
      [
        "Sammelarchivierung bestätigen",
        async () => {
          await show("Artikel");
          await page.getByRole("button", { name: "Sammelaktionen" }).click();
          await page.getByRole("button", { name: "Alle Treffer auswählen" }).click();
          return page.getByRole("button", { name: "Ausgewählte archivieren" });
        },
        "Abbrechen",
      ],
      [
        "Ausgabe endgültig löschen?",
        async () => {
          await show("Betriebsausgaben");
          return page.getByRole("button", { name: "Klebeband löschen" });
        },
        "Abbrechen",
      ],
      [
        "Aufgabe endgültig löschen?",
        async () => {
          await show("Aufgaben");
          return page.getByRole("button", { name: "Vase verpacken löschen" });
        },
        "Abbrechen",
      ],
    ];
    const seen = [];
    for (const [label, open, first] of cases) {
      const asker = await open();
      // Backed out once with its first button, once with Escape: either way only the question goes.
      for (const backOut of ["Enter", "Escape"]) {
        await asker.focus();
        await page.keyboard.press("Enter");
        const confirm = page.getByRole("alertdialog", { name: label });
        await confirm.waitFor();
        const taken = await focused();
        const dialogs = await page.getByRole("dialog").count();
        await page.keyboard.press(backOut);
        await confirm.waitFor({ state: "detached" });
        const back = await asker.evaluate((el) => el === document.activeElement);
        const stayed = (await page.getByRole("dialog").count()) === dialogs;
        seen.push([label, backOut, taken.name, taken.where, back, stayed]);
      }
      if (label === "Ungespeicherte Änderungen") {
        // The form still holds the typed name: closing it asks again, and this time it is dropped.
        await page.keyboard.press("Escape");
        await page.getByRole("alertdialog", { name: label }).getByRole("button", { name: "Verwerfen" }).click();
      }
      if (label === "Sammelarchivierung bestätigen") await page.getByRole("button", { name: "Auswahl schließen" }).click();
      await closeLayers(page);
    }
    assert.deepEqual(
      seen,
      cases.flatMap(([label, , first]) => [
        [label, "Enter", first, label, true, true],
        [label, "Escape", first, label, true, true],
      ]),
    );
  });

  for (const [opener, dialog] of [
    ["Versand erfassen", "Versand erfassen"],
    ["Rückgabe erfassen", "Rückgabe erfassen"],
    ["Verkauf stornieren", "Verkauf stornieren"],
  ]) {
    test(`Escape in "${dialog}" closes that dialog only; the drawer beneath stays with the focus on "${opener}"`, async () => {
      await resize(1280, 820);
      await openDrawer("Keramikvase");
      if (opener === "Versand erfassen" && (await drawer().getByRole("button", { name: "Weiter zu Bezahlt" }).count()) > 0) {
        await drawer().getByRole("button", { name: "Weiter zu Bezahlt" }).click();
      }
      await drawer().getByRole("button", { name: opener }).click();
      const top = page.getByRole("dialog", { name: dialog });
      await top.waitFor();
      await page.keyboard.press("Escape");
      await top.waitFor({ state: "detached" });
      assert.equal(await drawer().count(), 1, "the drawer stays open");
      assert.deepEqual(await focused(), { tag: "BUTTON", name: opener, where: "Artikeldetails" });
      await page.keyboard.press("Escape");
      await drawer().waitFor({ state: "detached" });
    });
  }

  test("after an action removes the pressed control, the focus stays in the same screen", async () => {
    await resize(1280, 820);
    await closeLayers(page);
    const seen = {};

    // "Weiter zu Bezahlt" is replaced by "Versand erfassen" in the drawer.
    await core("change_status", { id: (await loadData(s)).articles.find((a) => a.name === "Vintage Kamera").id, status: "Online" });
    const { articles } = await loadData(s);
    const kamera = articles.find((a) => a.name === "Vintage Kamera");
    await core("record_sale", {
      input: { articleId: kamera.id, soldAt: today(), salePriceCents: 12500, buyerShippingCents: 0, platformFeesCents: 0, ownShippingCents: 0, otherCostsCents: 0, note: "" },
    });
    await page.reload();
    await page.locator(".app-shell").waitFor();
    await openDrawer("Vintage Kamera");
    await drawer().getByRole("button", { name: "Weiter zu Bezahlt" }).focus();
    await page.keyboard.press("Enter");
    await page.locator(".notice", { hasText: "Status: Bezahlt" }).waitFor();
    seen.moveOn = await settledFocus();
    await closeLayers(page);

    // Saving an expense closes the form; the focus goes back to "Ausgabe erfassen".
    await show("Betriebsausgaben");
    await page.getByRole("button", { name: "Ausgabe erfassen" }).focus();
    await page.keyboard.press("Enter");
    await page.keyboard.type("Porto");
    await page.locator("#expense-amount").fill("4,20");
    await page.locator("form.operation-form").getByRole("button", { name: "Speichern" }).focus();
    await page.keyboard.press("Enter");
    await page.locator(".notice", { hasText: "Ausgabe erfasst." }).waitFor();
    seen.expense = await settledFocus();

    // Deleting an expense removes its row with the confirmation; the focus, inside the question
    // that has gone, counts as on "Porto löschen" that asked it, and goes to the same button of the
    // row now in its place (the only other expense), not up to the heading.
    await page.getByRole("button", { name: "Porto löschen" }).focus();
    await page.keyboard.press("Enter");
    await page.getByRole("alertdialog", { name: "Ausgabe endgültig löschen?" }).getByRole("button", { name: "Löschen" }).focus();
    await page.keyboard.press("Enter");
    await page.locator(".notice", { hasText: "Ausgabe gelöscht." }).waitFor();
    seen.deleted = await settledFocus();

    // Ticking a task done takes it out of the list "Offen"; the focus goes to the toggle now in its place.
    await show("Aufgaben");
    const toggles = page.getByRole("button", { name: "Als erledigt markieren" });
    await toggles.first().focus();
    const firstTitle = await page.locator(".operation-row strong").first().innerText();
    await page.keyboard.press("Enter");
    await page.locator(".operation-row", { hasText: firstTitle }).waitFor({ state: "detached" });
    seen.ticked = await settledFocus();
    seen.tickedRow = await page.evaluate(() => document.activeElement.closest(".operation-row")?.querySelector("strong")?.textContent);
    const secondTitle = await page.locator(".operation-row strong").first().innerText();

    // The last open task ticked off: no toggle is left, the filter takes the focus.
    for (let left = await toggles.count(); left > 0; left -= 1) {
      await toggles.first().focus();
      await page.keyboard.press("Enter");
      await page.waitForFunction((n) => document.querySelectorAll(".operation-toggle").length < n, left);
    }
    await page.getByRole("heading", { name: "Alles erledigt" }).waitFor();
    seen.lastTicked = await settledFocus();

    assert.deepEqual(seen, {
      moveOn: { tag: "BUTTON", name: "Versand erfassen", where: "Artikeldetails" },
      expense: { tag: "BUTTON", name: "Ausgabe erfassen", where: "MAIN" },
      deleted: { tag: "BUTTON", name: "Klebeband löschen", where: "MAIN" },
      ticked: { tag: "BUTTON", name: "Als erledigt markieren", where: "MAIN" },
      tickedRow: secondTitle,
      lastTicked: { tag: "SELECT", name: "Anzeigen", where: "MAIN" },
    });
  });
});
