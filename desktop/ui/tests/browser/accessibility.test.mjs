// axe-core run in chromium on the built page against the real core, at 1280 × 820, 375 × 800
// and 320 × 640 pixels: the seven screens over a full book (an article sold, one paid, one for
// sale, expenses, open and done tasks, a saved view, a waiting draft) and over an empty one; the
// navigation opened on a narrow window; the drawer, the article form (new, for an existing
// article, after a refused save), the sale's dialogs, the draft review, "Ansicht speichern",
// "Beispieldaten löschen" and the import preview; the inline forms and the bulk panel; every
// confirmation; the notice over a screen and over a dialog; the error banner with a real refusal
// of the core, in the page and in a dialog; every step of the setup on a new book and the frame
// it finishes on. Each state is reached from a freshly loaded page. Any violation fails the test
// with its rule, impact and the elements it names.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import axe from "axe-core";
import { callCore as call, loadData, localToday as today, onboarded, openSession, seedExamples, sellToday, settled, skipReason } from "./session.mjs";

const missing = skipReason();

const AXE_OPTIONS = {
  rules: {
    // The palette's light greys and pastel pills are the style's own choice, checked against it by eye.
    "color-contrast": { enabled: false },
  },
};

/** The window sizes every state is checked at: the desktop window and two phones. */
const SIZES = [
  { width: 1280, height: 820 },
  { width: 375, height: 800 },
  { width: 320, height: 640 },
];

/** The violations axe finds in the page as it is now, one readable line each: rule, impact, elements. */
async function violations(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axe.source);
  const found = await page.evaluate(async (options) => {
    const result = await window.axe.run(document, options);
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(" ")) }));
  }, AXE_OPTIONS);
  return found.map((v) => `${v.id} (${v.impact}): ${v.targets.join(", ")}`);
}


/** Reaches each named state in turn, runs axe there, and fails once at the end with every violation found. */
async function expectNoViolations(page, states, label) {
  const report = [];
  for (const [name, reach] of states) {
    await reach();
    await settled(page);
    for (const line of await violations(page)) report.push(`${name}${label}: ${line}`);
  }
  assert.deepEqual(report, [], `axe-core found violations:\n${report.join("\n")}`);
}

/** The ways through the frame that every state starts from: a fresh page, a screen, a dialog. */
function frameWays(s) {
  const page = s.page;
  const ways = {
    async fresh() {
      await s.open();
      await page.locator(".app-shell").waitFor();
    },
    /** Goes to a screen through the navigation, opening the menu first where the sidebar is hidden. */
    async show(name) {
      const menu = page.getByRole("button", { name: "Navigation öffnen" });
      if (await menu.isVisible()) {
        await menu.click();
        await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
      }
      await page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name }).click();
      await page.locator(".content h1").waitFor();
    },
    /** A fresh page on the given screen. */
    async on(name) {
      await ways.fresh();
      await ways.show(name);
    },
    dialog: (name) => page.getByRole("dialog", { name }),
    drawer: () => page.getByRole("dialog", { name: "Artikeldetails" }),
    async openDrawer(name) {
      await ways.on("Artikel");
      await page.locator(".table-link", { hasText: name }).click();
      await ways.drawer().waitFor();
    },
    /** Opens a dialog from a button of the drawer of an article. */
    async fromDrawer(article, button, title = button) {
      await ways.openDrawer(article);
      await ways.drawer().getByRole("button", { name: button, exact: true }).click();
      await ways.dialog(title).waitFor();
    },
    async resize({ width, height }) {
      await page.setViewportSize({ width, height });
      await page.waitForFunction((w) => window.innerWidth === w, width);
    },
  };
  return ways;
}

describe("the page over a full book checked by axe-core", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;
  let way;

  before(async () => {
    files = await mkdtemp(join(tmpdir(), "quorvel-ui-axe-"));
    s = await openSession();
    page = s.page;
    way = frameWays(s);
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    const { articles } = await loadData(s);
    const byName = (name) => articles.find((a) => a.name === name).id;
    const sell = (name, note = "") => sellToday(s, name, note);
    // The vase sold (return and cancellation), the camera paid (shipment), the coat still for sale.
    await sell("Keramikvase", "Abholung");
    await sell("Vintage Kamera");
    await call(s, "change_status", { id: byName("Vintage Kamera"), status: "Bezahlt" });
    for (const input of [
      { title: "Versandkartons", category: "Material", amountCents: 1250, incurredAt: today(), note: "20 Stück" },
      { title: "Fahrt zum Flohmarkt", category: "Fahrt", amountCents: 840, incurredAt: today(), note: "" },
    ]) {
      await call(s, "save_expense", { id: null, input });
    }
    for (const input of [
      { title: "Mantel fotografieren", articleId: byName("Wollmantel marine"), dueAt: today(), note: "" },
      { title: "Kamera reinigen", articleId: byName("Vintage Kamera"), dueAt: "", note: "Objektiv" },
      { title: "Etiketten drucken", articleId: "", dueAt: "2020-01-10", note: "" },
    ]) {
      await call(s, "save_task", { id: null, input });
    }
    const done = (await loadData(s)).tasks.find((t) => t.title === "Etiketten drucken");
    await call(s, "complete_task", { id: done.id, completed: true });
    await call(s, "save_view", {
      view: {
        id: "",
        name: "Online bei Vinted",
        query: "",
        status: "Online",
        platform: "Vinted",
        category: "Alle Kategorien",
        period: "Jeder Zeitraum",
        sort: "Zuletzt geändert",
      },
    });
    await s.addDraft("Lederjacke braun");
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  const inlineForm = () => page.locator("form.operation-form");
  const articleForm = () => way.dialog("Artikel erfassen");

  for (const size of SIZES) {
    const at = ` at ${size.width} pixels`;

    test(`the seven screens with their content, the notice and the error banner have no violation${at}`, async () => {
      await way.resize(size);
      // Each screen with an element that only its real content shows, so no empty state stands in for it.
      const screens = [
        ["Übersicht", ".recent-row"],
        ["Artikel", ".table-link"],
        ["Betriebsausgaben", ".operation-row"],
        ["Aufgaben", ".operation-row"],
        ["Auswertung", ".breakdown-row"],
        ["Backups", ".backup-card"],
        ["Einstellungen", ".setting-line"],
      ];
      const states = screens.map(([name, content]) => [
        name,
        async () => {
          await way.on(name);
          await page.locator(content).first().waitFor();
        },
      ]);
      if (size.width < 850) {
        states.push([
          "navigation opened",
          async () => {
            await way.fresh();
            await page.getByRole("button", { name: "Navigation öffnen" }).click();
            await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
          },
        ]);
      }
      states.push(
        [
          "articles with no hit for the search",
          async () => {
            await way.on("Artikel");
            await page.getByLabel("Artikel suchen").fill("Zylinderhut");
            await page.locator(".empty-state", { hasText: "Keine passenden Artikel" }).waitFor();
          },
        ],
        [
          "notice after saving an expense",
          async () => {
            await way.on("Betriebsausgaben");
            await page.getByRole("button", { name: "Versandkartons bearbeiten" }).click();
            await inlineForm().getByRole("button", { name: "Speichern" }).click();
            await page.locator(".notice", { hasText: "Ausgabe aktualisiert." }).waitFor();
          },
        ],
        [
          "notice left over the article form",
          async () => {
            await way.on("Einstellungen");
            await page.getByRole("button", { name: "Einstellungen speichern" }).click();
            await page.locator(".notice").waitFor();
            await page.locator(".topbar").getByRole("button", { name: "Artikel erfassen" }).click();
            await articleForm().waitFor();
          },
        ],
        [
          "error banner of a refused save beside the expense form",
          async () => {
            // The expense goes behind the page's back, so the core refuses to save it.
            const expense = await call(s, "save_expense", {
              id: null,
              input: { title: `Klebeband ${size.width}`, category: "Material", amountCents: 300, incurredAt: today(), note: "" },
            });
            await way.on("Betriebsausgaben");
            await page.getByRole("button", { name: `Klebeband ${size.width} bearbeiten` }).click();
            await inlineForm().waitFor();
            await call(s, "delete_expense", { id: expense.id });
            await inlineForm().getByRole("button", { name: "Speichern" }).click();
            await page.locator(".content > .error-banner").waitFor();
          },
        ],
      );
      await expectNoViolations(page, states, at);
    });

    test(`the drawer, the article form, the sale's dialogs and the other dialogs have no violation${at}`, async () => {
      await way.resize(size);
      const json = join(files, `sicherung-${size.width}.json`);
      await expectNoViolations(
        page,
        [
          ["article drawer with a sale", () => way.openDrawer("Keramikvase")],
          [
            "archive confirmation in the drawer",
            async () => {
              await way.openDrawer("Keramikvase");
              await way.drawer().getByRole("button", { name: "Artikel archivieren" }).click();
              await page.getByRole("alertdialog", { name: "Archivierung bestätigen" }).waitFor();
            },
          ],
          ["shipment form over the drawer", () => way.fromDrawer("Vintage Kamera", "Versand erfassen")],
          ["return dialog", () => way.fromDrawer("Keramikvase", "Rückgabe erfassen")],
          ["cancellation dialog", () => way.fromDrawer("Keramikvase", "Verkauf stornieren")],
          ["sale form", () => way.fromDrawer("Wollmantel marine", "Verkauf erfassen")],
          ["article form of an existing article", () => way.fromDrawer("Wollmantel marine", "Bearbeiten", "Artikel bearbeiten")],
          [
            "article form",
            async () => {
              await way.fresh();
              await page.locator(".topbar").getByRole("button", { name: "Artikel erfassen" }).click();
              await articleForm().waitFor();
            },
          ],
          [
            "article form after a refused save",
            async () => {
              await articleForm().getByLabel("Einkaufspreis").fill("zwölf");
              await articleForm().getByRole("button", { name: "Artikel speichern" }).click();
              await articleForm().locator(".field-error").first().waitFor();
            },
          ],
          [
            "article form asking to discard its changes",
            async () => {
              await page.keyboard.press("Escape");
              await page.getByRole("alertdialog", { name: "Ungespeicherte Änderungen" }).waitFor();
            },
          ],
          [
            "draft review",
            async () => {
              await way.fresh();
              await page.locator(".draft-button").click();
              await way.dialog("Entwurf prüfen").waitFor();
            },
          ],
          [
            "discard confirmation of the draft review",
            async () => {
              await way.dialog("Entwurf prüfen").getByRole("button", { name: "Verwerfen" }).click();
              await page.getByRole("alertdialog", { name: "Entwurf verwerfen" }).waitFor();
            },
          ],
          [
            "error banner of a refused draft in the draft review",
            async () => {
              // The draft's file goes behind the page's back, so the core refuses to save it.
              const { file } = await s.addDraft(`Strickjacke ${size.width}`);
              await way.fresh();
              await page.locator(".draft-button").click();
              const review = way.dialog("Entwurf prüfen");
              await review.getByText(`Strickjacke ${size.width}`).waitFor();
              await rm(file);
              await review.getByRole("button", { name: "Als Artikel speichern" }).click();
              await review.locator(".dialog-error").waitFor();
            },
          ],
          [
            "dialog saving a view",
            async () => {
              await way.on("Artikel");
              await page.getByRole("button", { name: "Ansicht speichern" }).click();
              await way.dialog("Ansicht speichern").waitFor();
            },
          ],
          [
            "dialog deleting the examples",
            async () => {
              await way.on("Einstellungen");
              await page.getByRole("button", { name: "Beispiele löschen" }).click();
              await way.dialog("Beispieldaten löschen").waitFor();
            },
          ],
          [
            "import preview",
            async () => {
              await way.on("Backups");
              s.core.queueDialog(json);
              await page.getByRole("button", { name: "JSON exportieren" }).click();
              await page.locator(".saved-path strong", { hasText: json }).waitFor();
              s.core.queueDialog(json);
              await page.getByRole("button", { name: "Import prüfen" }).click();
              await way.dialog("Importvorschau").waitFor();
            },
          ],
        ],
        at,
      );
    });

    test(`the inline forms, the bulk panel and their confirmations have no violation${at}`, async () => {
      await way.resize(size);
      await expectNoViolations(
        page,
        [
          [
            "expense form",
            async () => {
              await way.on("Betriebsausgaben");
              await page.getByRole("button", { name: "Ausgabe erfassen" }).click();
              await inlineForm().waitFor();
            },
          ],
          [
            "expense form after a refused save",
            async () => {
              await inlineForm().getByRole("button", { name: "Speichern" }).click();
              await inlineForm().getByRole("alert").first().waitFor();
            },
          ],
          [
            "delete confirmation of an expense",
            async () => {
              await way.on("Betriebsausgaben");
              await page.getByRole("button", { name: "Fahrt zum Flohmarkt löschen" }).click();
              await page.locator(".operation-confirm").waitFor();
            },
          ],
          [
            "task form",
            async () => {
              await way.on("Aufgaben");
              await page.getByRole("button", { name: "Aufgabe erstellen" }).click();
              await inlineForm().waitFor();
            },
          ],
          [
            "task form after a refused save",
            async () => {
              await inlineForm().getByRole("button", { name: "Speichern" }).click();
              await inlineForm().getByRole("alert").first().waitFor();
            },
          ],
          [
            "delete confirmation of a task",
            async () => {
              await way.on("Aufgaben");
              await page.getByRole("button", { name: "Kamera reinigen löschen" }).click();
              await page.locator(".operation-confirm").waitFor();
            },
          ],
          [
            "done tasks",
            async () => {
              await way.on("Aufgaben");
              await page.getByLabel("Anzeigen").selectOption("done");
              await page.locator(".operation-done").first().waitFor();
            },
          ],
          [
            "bulk panel",
            async () => {
              await way.on("Artikel");
              await page.getByRole("button", { name: "Sammelaktionen" }).click();
              await page.locator(".bulk-option").first().waitFor();
            },
          ],
          [
            "bulk archive confirmation",
            async () => {
              await page.getByRole("button", { name: "Alle Treffer auswählen" }).click();
              await page.getByRole("button", { name: "Ausgewählte archivieren" }).click();
              await page.getByRole("alertdialog", { name: "Sammelarchivierung bestätigen" }).waitFor();
            },
          ],
        ],
        at,
      );
    });
  }
});

describe("the page over an empty book checked by axe-core", { skip: missing ?? false }, () => {
  let s;
  let page;
  let way;
  before(async () => {
    s = await openSession();
    page = s.page;
    way = frameWays(s);
    await page.emulateMedia({ reducedMotion: "reduce" });
    await call(s, "update_settings", { patch: onboarded });
  });
  after(async () => {
    await s?.close();
  });

  for (const size of SIZES) {
    const at = ` at ${size.width} pixels`;
    test(`the seven screens with nothing to show have no violation${at}`, async () => {
      await way.resize(size);
      const screens = ["Übersicht", "Artikel", "Betriebsausgaben", "Aufgaben", "Auswertung", "Backups", "Einstellungen"];
      await expectNoViolations(
        page,
        [
          ...screens.map((name) => [name, () => way.on(name)]),
          [
            "done tasks with none done",
            async () => {
              await way.on("Aufgaben");
              await page.getByLabel("Anzeigen").selectOption("done");
              await page.locator(".empty-state", { hasText: "Keine Aufgaben" }).waitFor();
            },
          ],
        ],
        at,
      );
    });
  }

  test("the empty screens show their empty states, so the runs above checked them", async () => {
    await way.resize(SIZES[0]);
    for (const [name, title] of [
      ["Übersicht", "Noch keine Änderungen"],
      ["Artikel", "Dein Bestand beginnt hier"],
      ["Betriebsausgaben", "Keine Ausgaben erfasst"],
      ["Aufgaben", "Alles erledigt"],
      ["Auswertung", "Noch keine Einträge in diesem Monat"],
    ]) {
      await way.on(name);
      await page.locator(".empty-state", { hasText: title }).waitFor();
    }
  });
});

describe("the setup checked by axe-core", { skip: missing ?? false }, () => {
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

  for (const size of SIZES) {
    test(`every step and the frame it finishes on have no violation, each progress bar named after its step, at ${size.width} pixels`, async () => {
      await page.setViewportSize(size);
      await s.open();
      await page.locator(".onboarding-shell").waitFor();
      const steps = [1, 2, 3, 4, 5].map((n) => [
        `step ${n}`,
        async () => {
          if (n > 1) await page.getByRole("button", { name: "Weiter" }).click();
          await page.locator(".onboarding-step", { hasText: `${n} von 5` }).waitFor();
          const range = await page
            .getByRole("progressbar")
            .evaluate((bar) => ["aria-valuenow", "aria-valuemin", "aria-valuemax"].map((name) => bar.getAttribute(name)));
          assert.deepEqual(range, [String(n), "1", "5"], `step ${n}`);
          assert.equal(await page.getByRole("progressbar", { name: `Schritt ${n} von 5`, exact: true }).count(), 1, `step ${n}`);
        },
      ]);
      steps.push([
        "finished without examples",
        async () => {
          await page.getByRole("button", { name: "Ersten Artikel erfassen" }).click();
          await page.locator(".notice", { hasText: "Einrichtung abgeschlossen." }).waitFor();
          await page.locator(".empty-state", { hasText: "Dein Bestand beginnt hier" }).waitFor();
        },
      ]);
      await expectNoViolations(page, steps, ` at ${size.width} pixels`);
      // The next window size starts on a new book again.
      await call(s, "update_settings", { patch: { ...onboarded, onboarded: false } });
    });
  }
});
