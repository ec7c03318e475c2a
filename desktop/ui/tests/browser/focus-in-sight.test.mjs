// The keyboard focus in sight, in chromium against the real core, at 1280 × 820, 375 × 800 and
// 320 × 640, with a notice of a real action shown: Tab and Shift+Tab through the seven screens
// (an empty and a full book), the open narrow menu (also in a window of 640 × 360, where the
// mouse must reach each of its entries too), the article form, the drawer of an article
// with a link and every inline question. At every stop the focused element must lie wholly in
// the window and be the element at its own centre (not under the top bar, a form's footer, the
// notice or an open layer), and the focus must stay in the layer that holds the keyboard. Then
// the focus after the actions that move it: a new article from the empty list, a draft saved on
// "Einstellungen", a JSON export, an import, the drawer closed onto a recent change, a task ticked.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  articleInput,
  callCore,
  closeLayers,
  loadData,
  localToday as today,
  onboarded,
  openSession,
  resizeWindow,
  seedExamples,
  sellToday,
  showScreen,
  skipReason,
} from "./session.mjs";
import { focusStop as focusStopIn, sweep as sweepIn } from "./focus.mjs";

const missing = skipReason();

const SIZES = [
  [1280, 820],
  [375, 800],
  [320, 640],
];
const SCREENS = ["Übersicht", "Artikel", "Betriebsausgaben", "Aufgaben", "Auswertung", "Backups", "Einstellungen"];
// Stops per direction of a screen's sweep: enough for the top and the bottom of the longest
// screen from either end, bounded so the file stays quick.
const SCREEN_STOPS = 22;

describe("the focus in sight", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;
  let exportCount = 0;

  const core = (cmd, args) => callCore(s, cmd, args);

  before(async () => {
    s = await openSession();
    page = s.page;
    files = await mkdtemp(join(tmpdir(), "quorvel-focus-"));
    await page.emulateMedia({ reducedMotion: "reduce" });
    await core("update_settings", { patch: onboarded });
    await s.open();
    await page.locator(".app-shell").waitFor();
    await page.evaluate(() => document.fonts.ready);
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  const resize = (width, height) => resizeWindow(page, width, height);
  const show = (name) => showScreen(page, name);
  const menu = () => page.getByRole("button", { name: "Navigation öffnen" });
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });


  /** Closes whatever is left open after a question, dropping the typed name of a form that asks first. */
  async function dropAll() {
    const open = () => page.locator('[role="dialog"], [role="alertdialog"]').count();
    for (let i = 0; i < 6 && (await open()) > 0; i += 1) {
      const discard = page.getByRole("alertdialog", { name: "Ungespeicherte Änderungen" }).getByRole("button", { name: "Verwerfen" });
      const before = await open();
      if ((await discard.count()) > 0) await discard.click();
      else if ((await page.getByRole("alertdialog").count()) > 0) await page.getByRole("alertdialog").getByRole("button").first().click();
      else await page.keyboard.press("Escape");
      await page.waitForFunction((n) => document.querySelectorAll('[role="dialog"], [role="alertdialog"]').length !== n, before, { timeout: 2000 }).catch(() => undefined);
    }
    assert.equal(await open(), 0);
  }

  /** Leaves the notice of a JSON export, a real action, in the window's corner. */
  async function exportJson() {
    exportCount += 1;
    s.core.queueDialog(join(files, `sicherung-${exportCount}.json`));
    await show("Backups");
    await page.getByRole("button", { name: "JSON exportieren" }).focus();
    await page.keyboard.press("Enter");
    await page.locator(".notice", { hasText: "JSON-Backup exportiert." }).waitFor();
    // The action has ended when its buttons take presses again.
    await page.waitForFunction(() => !document.querySelector(".backup-card button").disabled);
    return join(files, `sicherung-${exportCount}.json`);
  }

  const focusStop = () => focusStopIn(page);
  const sweep = (where, key, stops, layer) => sweepIn(page, where, key, stops, layer);

  /** Both directions through a screen: forward from the top bar, back from the notice's close button. */
  async function sweepScreen(book, width, name) {
    await show(name);
    await page.evaluate(() => window.scrollTo(0, 0));
    const faults = [];
    await page.locator(".topbar .button-primary").focus();
    faults.push(...(await sweep(`${book} book, ${width} px, "${name}"`, "Tab", SCREEN_STOPS)).faults);
    await page.getByRole("button", { name: "Hinweis schließen" }).focus();
    faults.push(...(await sweep(`${book} book, ${width} px, "${name}"`, "Shift+Tab", SCREEN_STOPS)).faults);
    return faults;
  }

  for (const [width, height] of SIZES) {
    test(`empty book at ${width} px: every stop of the seven screens is in sight beside a notice`, async () => {
      await resize(width, height);
      await exportJson();
      const faults = [];
      for (const name of SCREENS) faults.push(...(await sweepScreen("empty", width, name)));
      assert.deepEqual(faults, []);
    });
  }

  test("a new article from the empty list at 320 px leaves the focus clear of the top bar", async () => {
    await resize(320, 640);
    await show("Artikel");
    const create = page.locator(".content .empty-state").getByRole("button", { name: "Artikel erfassen" });
    await create.focus();
    await page.keyboard.press("Enter");
    const form = page.getByRole("dialog", { name: "Artikel erfassen" });
    await form.waitFor();
    await page.keyboard.type("Lampe");
    await page.keyboard.press("Enter");
    await form.waitFor({ state: "detached" });
    await page.locator(".notice", { hasText: "Artikel erfasst." }).waitFor();
    await page.waitForFunction(() => document.activeElement && document.activeElement !== document.body);
    const f = await focusStop();
    assert.deepEqual([f.name, f.inSight, f.hit], [f.name, true, ""]);
  });

  describe("a full book", () => {
    before(async () => {
      await seedExamples(s);
      await sellToday(s, "Keramikvase");
      // Archived, so that its drawer has no button after the link: the link is the last stop.
      const lamp = await core("create_article", { input: articleInput({ name: "Lampe mit Link", sourceUrl: "https://example.org/angebot" }) });
      await core("change_status", { id: lamp.id, status: "Archiviert" });
      for (const title of ["Mantel fotografieren", "Kamera reinigen", "Vase verpacken", "Etiketten drucken", "Regal sortieren"]) {
        await core("save_task", { id: null, input: { title, articleId: "", dueAt: today(), note: "" } });
      }
      for (const title of ["Klebeband", "Porto", "Kartons"]) {
        await core("save_expense", {
          id: null,
          input: { title, category: "Material", amountCents: 390, incurredAt: today(), note: "" },
        });
      }
      await s.addDraft("Lederjacke braun");
      await s.addDraft("Wollschal grau");
      await page.reload();
      await page.locator(".app-shell").waitFor();
      await page.evaluate(() => document.fonts.ready);
    });

    for (const [width, height] of SIZES) {
      test(`full book at ${width} px: every stop of the seven screens is in sight beside a notice`, async () => {
        await resize(width, height);
        await exportJson();
        const faults = [];
        for (const name of SCREENS) faults.push(...(await sweepScreen("full", width, name)));
        assert.deepEqual(faults, []);
      });
    }

    // The phone sizes, and a short window: 1280 × 720 at 200 % zoom, lower than the menu's entries.
    for (const [width, height] of [...SIZES.slice(1), [640, 360]]) {
      test(`at ${width} × ${height} Tab stays among the open menu's entries, Escape gives the focus back to its button, and the mouse reaches every entry`, async () => {
        await resize(width, height);
        await show("Übersicht");
        await menu().focus();
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
        const forward = await sweep(`menu at ${width} × ${height}`, "Tab", 9, "aside");
        const back = await sweep(`menu at ${width} × ${height}`, "Shift+Tab", 9, "aside");
        await page.keyboard.press("Escape");
        const f = await focusStop();
        // Round the seven entries: the first comes again after the last.
        assert.deepEqual(forward.names.slice(0, 8), [...SCREENS.slice(1), "Übersicht", "Artikel"]);
        assert.deepEqual([f.name, f.inSight], ["Navigation öffnen", true]);

        // By mouse: the menu opened with a press, the wheel turned over it until the entry is
        // wholly in the window, then a press on the entry where it lies.
        const reached = [];
        for (const name of SCREENS) {
          await menu().click();
          await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
          const entry = page.getByRole("navigation").getByRole("button", { name });
          const sidebar = await page.locator(".sidebar").boundingBox();
          await page.mouse.move(sidebar.x + sidebar.width / 2, height / 2);
          const place = () =>
            entry.evaluate((el) => {
              const r = el.getBoundingClientRect();
              const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
              return { x: r.left + r.width / 2, y: r.top + r.height / 2, seen: r.top >= 0 && r.bottom <= innerHeight && hit !== null && el.contains(hit) };
            });
          let at = await place();
          for (let turn = 0; turn < 8 && !at.seen; turn += 1) {
            await page.mouse.wheel(0, 80);
            await page.waitForTimeout(50);
            at = await place();
          }
          if (!at.seen) {
            reached.push([name, "out of reach"]);
            await page.keyboard.press("Escape");
            continue;
          }
          await page.mouse.click(at.x, at.y);
          const current = page.locator('.sidebar [aria-current="page"]', { hasText: name });
          reached.push([name, (await current.waitFor({ timeout: 2000 }).then(() => true, () => false)) ? "shown" : "not shown"]);
        }
        assert.deepEqual(
          { faults: [...forward.faults, ...back.faults], reached },
          { faults: [], reached: SCREENS.map((name) => [name, "shown"]) },
        );
      });
    }

    for (const [width, height] of SIZES) {
      test(`at ${width} px every stop of the article form and of the drawer is in sight, the drawer's link among them`, async () => {
        await resize(width, height);
        await closeLayers(page);
        const faults = [];

        await show("Artikel");
        await page.locator(".topbar .button-primary").click();
        await page.getByRole("dialog", { name: "Artikel erfassen" }).waitFor();
        for (const key of ["Tab", "Shift+Tab"]) {
          faults.push(...(await sweep(`form at ${width} px`, key, 24, "Artikel erfassen")).faults);
        }
        await closeLayers(page);

        await page.locator(".table-link", { hasText: "Lampe mit Link" }).click();
        await drawer().waitFor();
        const reached = {};
        for (const key of ["Tab", "Shift+Tab"]) {
          const { faults: found, names } = await sweep(`drawer at ${width} px`, key, 16, "Artikeldetails");
          faults.push(...found);
          reached[key] = names.includes("Angebot öffnen");
        }
        await closeLayers(page);
        assert.deepEqual({ faults, reached }, { faults: [], reached: { Tab: true, "Shift+Tab": true } });
      });
    }

    // Each question: its label, how it is opened (answers the asking control), and whether it lies
    // in a dialog, whose rest it covers.
    const questions = [
      [
        "Ungespeicherte Änderungen",
        async () => {
          await page.locator(".topbar .button-primary").click();
          await page.getByRole("dialog", { name: "Artikel erfassen" }).getByLabel("Name").fill("Stehlampe");
          return page.getByRole("dialog", { name: "Artikel erfassen" }).getByRole("button", { name: "Abbrechen" });
        },
        true,
      ],
      [
        "Archivierung bestätigen",
        async () => {
          await show("Artikel");
          await page.locator(".table-link", { hasText: "Wollmantel marine" }).click();
          return drawer().getByRole("button", { name: "Artikel archivieren" });
        },
        true,
      ],
      [
        "Entwurf verwerfen",
        async () => {
          await page.locator(".draft-button").click();
          return page.getByRole("dialog", { name: "Entwurf prüfen" }).getByRole("button", { name: "Verwerfen" });
        },
        true,
      ],
      [
        "Sammelarchivierung bestätigen",
        async () => {
          await show("Artikel");
          // The archived article among the hits would leave nothing to archive.
          await page.getByLabel("Artikel suchen").fill("Wollmantel");
          await page.getByRole("button", { name: "Sammelaktionen" }).click();
          await page.getByRole("button", { name: "Alle Treffer auswählen" }).click();
          return page.getByRole("button", { name: "Ausgewählte archivieren" });
        },
        false,
      ],
      [
        "Ausgabe endgültig löschen?",
        async () => {
          await show("Betriebsausgaben");
          return page.getByRole("button", { name: "Kartons löschen" });
        },
        false,
      ],
      [
        "Aufgabe endgültig löschen?",
        async () => {
          await show("Aufgaben");
          return page.getByRole("button", { name: "Regal sortieren löschen" });
        },
        false,
      ],
    ];

    for (const [width, height] of SIZES) {
      test(`at ${width} px every inline question holds Tab and Escape, wherever the focus is, closes only the question`, async () => {
        await resize(width, height);
        await closeLayers(page);
        const before = await loadData(s);
        const faults = [];
        const stayed = [];
        for (const [label, open, inDialog] of questions) {
          const asker = await open();
          await asker.focus();
          await page.keyboard.press("Enter");
          const question = page.getByRole("alertdialog", { name: label });
          await question.waitFor();
          for (const key of ["Tab", "Shift+Tab"]) faults.push(...(await sweep(`"${label}" at ${width} px`, key, 4, label)).faults);
          // Enter on whatever has the focus now answers the question, never a control beneath it.
          const dialogs = await page.getByRole("dialog").count();
          if (inDialog) {
            // A press on the dialog's heading takes the focus out of the question.
            await page.locator('[role="dialog"] h2').last().click({ force: true });
          }
          await page.keyboard.press("Escape");
          const gone = await question.waitFor({ state: "detached", timeout: 2000 }).then(() => true, () => false);
          stayed.push([label, gone, (await page.getByRole("dialog").count()) === dialogs]);
          await dropAll();
          if (label === "Sammelarchivierung bestätigen") {
            await page.getByRole("button", { name: "Auswahl schließen" }).click();
            await page.getByLabel("Artikel suchen").fill("");
          }
        }
        const afterwards = await loadData(s);
        // Each question: gone on Escape, and the dialogs beneath still open.
        assert.deepEqual({ faults, stayed }, { faults: [], stayed: questions.map(([label]) => [label, true, true]) });
        assert.deepEqual(
          [afterwards.articles.length, afterwards.expenses.length, afterwards.tasks.length, afterwards.drafts.length],
          [before.articles.length, before.expenses.length, before.tasks.length, before.drafts.length],
          "nothing beneath a question was saved, archived or deleted",
        );
        assert.equal(afterwards.articles.filter((a) => a.status === "Archiviert").length, before.articles.filter((a) => a.status === "Archiviert").length);
      });
    }

    test("the focus after an action is in sight: a JSON export, an import, a recent change, a ticked task, a draft saved on the settings", async () => {
      await closeLayers(page);
      const seen = [];
      const record = async (what) => {
        await page.waitForFunction(() => document.activeElement && document.activeElement !== document.body);
        const f = await focusStop();
        seen.push([what, f.inSight ? "in sight" : `"${f.name}" ${f.hit}`]);
      };

      await resize(1280, 820);
      await exportJson();
      await record("JSON export at 1280 px");

      for (const [width, height] of [SIZES[0], SIZES[2]]) {
        await resize(width, height);
        const file = await exportJson();
        s.core.queueDialog(file);
        await page.getByRole("button", { name: "Import prüfen" }).focus();
        await page.keyboard.press("Enter");
        await page.getByRole("dialog", { name: "Importvorschau" }).getByRole("button", { name: "Import bestätigen" }).focus();
        await page.keyboard.press("Enter");
        await page.locator(".notice", { hasText: "Import abgeschlossen." }).waitFor();
        await record(`import at ${width} px`);
      }

      await resize(320, 640);
      await show("Übersicht");
      await page.locator(".recent-row").last().focus();
      await page.keyboard.press("Enter");
      await drawer().waitFor();
      await page.keyboard.press("Escape");
      await drawer().waitFor({ state: "detached" });
      await record("recent change at 320 px, its drawer closed");

      await resize(375, 800);
      await show("Aufgaben");
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      const toggles = page.getByRole("button", { name: "Als erledigt markieren" });
      await toggles.last().focus();
      await page.keyboard.press("Enter");
      await page.locator(".notice", { hasText: "Aufgabe erledigt." }).waitFor();
      await record("task ticked at 375 px");

      for (const [width, height] of [SIZES[0], SIZES[2]]) {
        await resize(width, height);
        await show("Einstellungen");
        await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        await page.locator(".draft-button").focus();
        await page.keyboard.press("Enter");
        await page.getByRole("dialog", { name: "Entwurf prüfen" }).getByRole("button", { name: "Als Artikel speichern" }).focus();
        await page.keyboard.press("Enter");
        await page.getByRole("dialog", { name: "Entwurf prüfen" }).waitFor({ state: "detached" });
        await page.locator(".notice").waitFor();
        await record(`draft saved on "Einstellungen" at ${width} px`);
      }

      assert.deepEqual(
        seen,
        seen.map(([what]) => [what, "in sight"]),
      );
    });
  });
});
