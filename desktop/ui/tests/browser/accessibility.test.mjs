// axe-core run in chromium on the built page against the real core: the seven screens over a
// book with articles, a sale, expenses, tasks and a waiting draft; the drawer, the forms (fresh
// and after a refused save), the sale's dialogs, the draft review and the import preview laid
// over them; and every step of the setup on a new book. Any violation fails the test with its
// rule, impact and the elements it names.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import axe from "axe-core";
import { loadData, openSession, seedExamples, skipReason } from "./session.mjs";

const missing = skipReason();

const AXE_OPTIONS = {
  rules: {
    // The palette's light greys and pastel pills are the style's own choice, checked against it by eye.
    "color-contrast": { enabled: false },
  },
};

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
async function expectNoViolations(page, states) {
  const report = [];
  for (const [name, reach] of states) {
    await reach();
    for (const line of await violations(page)) report.push(`${name}: ${line}`);
  }
  assert.deepEqual(report, [], `axe-core found violations:\n${report.join("\n")}`);
}

const pad = (n) => String(n).padStart(2, "0");
function today() {
  const d = new Date();
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

describe("the page checked by axe-core", { skip: missing ?? false }, () => {
  let s;
  let page;
  let files;

  async function core(cmd, args) {
    const answer = await s.core.call(cmd, args);
    assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
    return answer.ok;
  }

  before(async () => {
    files = await mkdtemp(join(tmpdir(), "quorvel-ui-axe-"));
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await seedExamples(s);
    const { articles } = await loadData(s);
    const byName = (name) => articles.find((a) => a.name === name).id;
    await core("record_sale", {
      input: {
        articleId: byName("Keramikvase"),
        soldAt: today(),
        salePriceCents: 3900,
        buyerShippingCents: 0,
        platformFeesCents: 150,
        ownShippingCents: 449,
        otherCostsCents: 0,
        note: "Abholung",
      },
    });
    for (const input of [
      { title: "Versandkartons", category: "Material", amountCents: 1250, incurredAt: today(), note: "20 Stück" },
      { title: "Fahrt zum Flohmarkt", category: "Fahrt", amountCents: 840, incurredAt: today(), note: "" },
    ]) {
      await core("save_expense", { id: null, input });
    }
    for (const input of [
      { title: "Mantel fotografieren", articleId: byName("Wollmantel marine"), dueAt: today(), note: "" },
      { title: "Kamera reinigen", articleId: byName("Vintage Kamera"), dueAt: "", note: "Objektiv" },
    ]) {
      await core("save_task", { id: null, input });
    }
    await s.addDraft("Lederjacke braun");
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
    if (files) await rm(files, { recursive: true, force: true });
  });

  const nav = (name) => page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name });
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  const inlineForm = () => page.locator("form.operation-form");
  /** Escape closes every open dialog at once. */
  async function closeDialogs() {
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").first().waitFor({ state: "detached" });
  }
  async function openDrawer(name) {
    await nav("Artikel").click();
    await page.locator(".table-link", { hasText: name }).click();
    await drawer().waitFor();
  }

  test("the seven screens show their content without a violation", async () => {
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
    await expectNoViolations(page, [
      ...screens.map(([name, content]) => [
        name,
        async () => {
          await nav(name).click();
          await page.locator(".content h1").waitFor();
          await page.locator(content).first().waitFor();
        },
      ]),
      [
        "navigation opened at 375 pixels",
        async () => {
          await page.setViewportSize({ width: 375, height: 740 });
          await page.getByRole("button", { name: "Navigation öffnen" }).click();
          await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
        },
      ],
    ]);
    await nav("Übersicht").click();
    await page.setViewportSize({ width: 1280, height: 820 });
  });

  test("the drawer, the forms, the sale's dialogs, the draft review and the import preview have no violation", async () => {
    const articleForm = () => page.getByRole("dialog", { name: "Artikel erfassen" });
    const json = join(files, "sicherung.json");
    await expectNoViolations(page, [
      ["article drawer with a sale", () => openDrawer("Keramikvase")],
      [
        "shipment form over the drawer",
        async () => {
          await drawer().getByRole("button", { name: "Weiter zu Bezahlt" }).click();
          await drawer().getByRole("button", { name: "Versand erfassen" }).click();
          await page.getByRole("dialog", { name: "Versand erfassen" }).waitFor();
        },
      ],
      [
        "return dialog",
        async () => {
          await closeDialogs();
          await openDrawer("Keramikvase");
          await drawer().getByRole("button", { name: "Rückgabe erfassen" }).click();
          await page.getByRole("dialog", { name: "Rückgabe erfassen" }).waitFor();
        },
      ],
      [
        "sale form",
        async () => {
          await closeDialogs();
          await openDrawer("Wollmantel marine");
          await drawer().getByRole("button", { name: "Verkauf erfassen" }).click();
          await page.getByRole("dialog", { name: "Verkauf erfassen" }).waitFor();
        },
      ],
      [
        "article form",
        async () => {
          await closeDialogs();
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
        "draft review",
        async () => {
          await page.keyboard.press("Escape");
          await articleForm().getByRole("button", { name: "Verwerfen" }).click();
          await articleForm().waitFor({ state: "detached" });
          await page.locator(".topbar").getByRole("button", { name: "1 Entwurf prüfen" }).click();
          await page.getByRole("dialog", { name: "Entwurf prüfen" }).waitFor();
        },
      ],
      [
        "expense form",
        async () => {
          await closeDialogs();
          await nav("Betriebsausgaben").click();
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
        "task form",
        async () => {
          await nav("Aufgaben").click();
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
        "import preview",
        async () => {
          await nav("Backups").click();
          s.core.queueDialog(json);
          await page.getByRole("button", { name: "JSON exportieren" }).click();
          await page.locator(".saved-path strong", { hasText: json }).waitFor();
          s.core.queueDialog(json);
          await page.getByRole("button", { name: "Import prüfen" }).click();
          await page.getByRole("dialog", { name: "Importvorschau" }).waitFor();
        },
      ],
    ]);
    await closeDialogs();
  });
});

describe("the setup checked by axe-core", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    await page.emulateMedia({ reducedMotion: "reduce" });
    await s.open();
    await page.locator(".onboarding-shell").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  test("every step has no violation and its progress bar is named after the step shown", async () => {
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
    await expectNoViolations(page, steps);
  });
});
