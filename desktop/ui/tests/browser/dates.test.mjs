// Dates in chromium against the real core. Every date field of every form, given a day that does
// not exist typed by keyboard, refuses it with the form's date message and stores nothing; the
// leap day of a leap year is stored. Then the page under a set clock in three time zones at a
// moment when the local calendar and UTC's disagree: the sale form and the expense form propose
// the local day, the sale and the expense of that moment count in the same month, and the
// overview and the analysis name that month.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { articleInput, loadData, onboarded, openSession, skipReason } from "./session.mjs";

const missing = skipReason();
const NBSP = "\u00a0";
const euro = (text) => `${text}${NBSP}€`;

/** Runs a command in the session's core; a refusal fails the test with the answer. */
async function ok(s, cmd, args = {}) {
  const answer = await s.core.call(cmd, args);
  assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

/**
 * Types a German date ("30.02.2025") into a date input digit by digit, as a user does: the field
 * is cleared, then day, month and year are typed in the order the browser's locale shows them.
 */
async function typeDate(page, input, text) {
  const [day, month, year] = text.split(".");
  const order = await page.evaluate(() =>
    new Intl.DateTimeFormat(navigator.language)
      .formatToParts(new Date(2025, 0, 2))
      .filter((part) => part.type !== "literal")
      .map((part) => part.type),
  );
  await input.fill("");
  await input.focus();
  await page.keyboard.type(order.map((part) => ({ day, month, year })[part]).join(""));
}

const dateState = (input) => input.evaluate((el) => ({ value: el.value, badInput: el.validity.badInput }));

describe("a date field refuses a day that does not exist", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    await ok(s, "update_settings", { patch: onboarded });
    await ok(s, "create_article", { input: articleInput({ name: "Verkaufsartikel", status: "Online" }) });
    const shipped = await ok(s, "create_article", { input: articleInput({ name: "Versandartikel", status: "Online" }) });
    await ok(s, "record_sale", {
      input: { articleId: shipped.id, soldAt: "2025-01-10", salePriceCents: 2500, buyerShippingCents: 0, platformFeesCents: 0, ownShippingCents: 0, otherCostsCents: 0, note: "" },
    });
    await ok(s, "change_status", { id: shipped.id, status: "Bezahlt" });
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  const navigate = (name) => page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name, exact: true }).click();
  const drawer = () => page.getByRole("dialog", { name: "Artikeldetails" });
  async function openDrawer(name) {
    await navigate("Artikel");
    await page.locator(".table-link", { hasText: name }).click();
    await drawer().waitFor();
  }
  /** What a refused save may not change: every record and the history. */
  const books = async () => {
    const { articles, sales, expenses, tasks, history } = await loadData(s);
    return { articles, sales, expenses, tasks, history };
  };
  const saleOf = async (name) => {
    const { articles, sales } = await loadData(s);
    const id = articles.find((a) => a.name === name).id;
    return sales.find((sale) => sale.articleId === id && sale.status === "active");
  };

  // Each form: how to open it with everything but the date valid, where its date message stands,
  // where a stored record keeps the date, and how to leave it after a refusal.
  const articleForm = (label, member) => ({
    form: "Artikelformular",
    label,
    message: "Bitte ein gültiges Datum eingeben.",
    where: "field",
    submit: "Artikel speichern",
    async open(tag) {
      await page.locator(".topbar").getByRole("button", { name: "Artikel erfassen" }).click();
      const form = page.getByRole("dialog", { name: "Artikel erfassen" });
      await form.getByLabel("Name", { exact: true }).fill(`${label} ${tag}`);
      return form;
    },
    stored: async (tag) => (await loadData(s)).articles.find((a) => a.name === `${label} ${tag}`)?.[member],
    async leave(form) {
      await form.getByRole("button", { name: "Abbrechen" }).click();
      await form.getByRole("alertdialog", { name: "Ungespeicherte Änderungen" }).getByRole("button", { name: "Verwerfen" }).click();
    },
  });
  const inlineForm = (screen, button, label, message, fill, list, member) => ({
    form: screen,
    label,
    message,
    where: "form",
    submit: "Speichern",
    async open(tag) {
      await navigate(screen);
      await page.getByRole("button", { name: button }).click();
      const form = page.locator(".operation-form");
      await fill(form, `${label} ${tag}`);
      return form;
    },
    stored: async (tag) => (await loadData(s))[list].find((record) => record.title === `${label} ${tag}`)?.[member],
    leave: (form) => form.getByRole("button", { name: "Abbrechen" }).click(),
  });
  const forms = [
    articleForm("Einkaufsdatum", "purchasedAt"),
    articleForm("Online seit", "listedAt"),
    {
      form: "Verkauf",
      label: "Verkaufsdatum",
      message: "Datum fehlt.",
      where: "field",
      submit: "Verkauf speichern",
      async open() {
        await openDrawer("Verkaufsartikel");
        await drawer().getByRole("button", { name: "Verkauf erfassen" }).click();
        return page.getByRole("dialog", { name: "Verkauf erfassen" });
      },
      stored: async () => (await saleOf("Verkaufsartikel"))?.soldAt,
      leave: (form) => form.getByRole("button", { name: "Abbrechen" }).click(),
    },
    {
      // The shipment form leaves its date to the core, whose refusal stands in the dialog.
      form: "Versand",
      label: "Versanddatum",
      message: "Versanddaten sind ungültig.",
      where: "banner",
      submit: "Versand speichern",
      async open() {
        await openDrawer("Versandartikel");
        await drawer().getByRole("button", { name: /^Versand (erfassen|bearbeiten)$/ }).click();
        return page.getByRole("dialog", { name: /^Versand (erfassen|bearbeiten)$/ });
      },
      stored: async () => (await saleOf("Versandartikel")).shippedAt || undefined,
      async leave(form) {
        await form.getByRole("button", { name: "Abbrechen" }).click();
        await page.keyboard.press("Escape");
        await drawer().waitFor({ state: "detached" });
      },
    },
    inlineForm(
      "Betriebsausgaben",
      "Ausgabe erfassen",
      "Datum",
      "Bitte ein gültiges Datum eingeben.",
      async (form, title) => {
        await form.getByLabel("Bezeichnung").fill(title);
        await form.getByLabel("Betrag in €").fill("5");
      },
      "expenses",
      "incurredAt",
    ),
    inlineForm(
      "Aufgaben",
      "Aufgabe erstellen",
      "Fällig am",
      "Bitte ein gültiges Fälligkeitsdatum eingeben.",
      (form, title) => form.getByLabel("Was ist zu tun?").fill(title),
      "tasks",
      "dueAt",
    ),
  ];
  // The days that do not exist come first: the sale and the shipment can be stored only once.
  const days = [
    { typed: "30.02.2025", stored: null },
    { typed: "31.04.2025", stored: null },
    { typed: "29.02.2025", stored: null },
    { typed: "29.02.2024", stored: "2024-02-29" },
  ];

  for (const f of forms) {
    for (const day of days) {
      const outcome = day.stored ? `is stored as ${day.stored}` : `is refused with "${f.message}" and nothing is stored`;
      test(`${f.form}, "${f.label}": ${day.typed} ${outcome}`, async () => {
        const form = await f.open(day.typed);
        const input = form.getByLabel(f.label, { exact: true });
        await typeDate(page, input, day.typed);
        const before = await books();
        if (day.stored) {
          assert.deepEqual(await dateState(input), { value: day.stored, badInput: false });
          await form.getByRole("button", { name: f.submit, exact: true }).click();
          await page.locator(".notice").waitFor();
          assert.equal(await f.stored(day.typed), day.stored);
          await page.getByRole("button", { name: "Hinweis schließen" }).click();
          if (f.form === "Versand") {
            await page.keyboard.press("Escape");
            await drawer().waitFor({ state: "detached" });
          }
          return;
        }
        // The browser reports the field as empty; only its validity tells it from one left empty.
        assert.deepEqual(await dateState(input), { value: "", badInput: true });
        await form.getByRole("button", { name: f.submit, exact: true }).click();
        const message = {
          field: input.locator("xpath=..").locator(".field-error"),
          form: form.locator(".field-error[role=alert]"),
          banner: form.locator(".error-banner span"),
        }[f.where];
        await message.waitFor();
        assert.equal(await message.innerText(), f.message);
        if (f.where === "field") assert.equal(await input.getAttribute("aria-invalid"), "true");
        assert.equal(await page.locator(".notice").count(), 0, "no success is reported");
        assert.deepEqual(await books(), before, "nothing reached the store");
        assert.equal(await f.stored(day.typed), undefined);
        await f.leave(form);
        await page.locator(".overlay").waitFor({ state: "detached" });
      });
    }
  }

  test("the first field whose date names no day takes the focus in the article form", async () => {
    const form = await forms[0].open("Fokus");
    await typeDate(page, form.getByLabel("Online seit", { exact: true }), "31.04.2025");
    await form.getByRole("button", { name: "Artikel speichern" }).click();
    await form.locator(".field-error").waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.labels?.[0]?.textContent), "Online seit ");
    await forms[0].leave(form);
  });

  test("an article form holding only a typed date that names no day asks before it is closed", async () => {
    await page.locator(".topbar").getByRole("button", { name: "Artikel erfassen" }).click();
    const form = page.getByRole("dialog", { name: "Artikel erfassen" });
    await typeDate(page, form.getByLabel("Einkaufsdatum", { exact: true }), "30.02.2025");
    await form.getByRole("button", { name: "Abbrechen" }).click();
    const confirm = form.getByRole("alertdialog", { name: "Ungespeicherte Änderungen" });
    await confirm.waitFor();
    await confirm.getByRole("button", { name: "Verwerfen" }).click();
    await form.waitFor({ state: "detached" });
  });
});

// Local moments at which UTC's calendar shows another day of another month.
const moments = [
  { zone: "Europe/Berlin", at: "2026-02-28T23:30:00Z", local: "2026-03-01 00:30", day: "2026-03-01", month: "März 2026", short: "Mär" },
  { zone: "Pacific/Auckland", at: "2026-02-28T20:00:00Z", local: "2026-03-01 09:00", day: "2026-03-01", month: "März 2026", short: "Mär" },
  { zone: "America/Los_Angeles", at: "2026-03-01T02:00:00Z", local: "2026-02-28 18:00", day: "2026-02-28", month: "Februar 2026", short: "Feb" },
];

/** The wall-clock time of an instant in a zone, "YYYY-MM-DD HH:MM". */
function wallClock(instant, timeZone) {
  const parts = new Intl.DateTimeFormat("en-CA", {
    timeZone,
    hourCycle: "h23",
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
  }).formatToParts(instant);
  const get = (type) => parts.find((p) => p.type === type).value;
  return `${get("year")}-${get("month")}-${get("day")} ${get("hour")}:${get("minute")}`;
}

for (const m of moments) {
  describe(`at ${m.local} in ${m.zone} the page keeps the local calendar`, { skip: missing ?? false }, () => {
    let s;
    let page;
    before(async () => {
      assert.equal(wallClock(new Date(m.at), m.zone), m.local, "the instant is the local moment named");
      s = await openSession();
      page = s.page;
      await ok(s, "update_settings", { patch: onboarded });
      // Sold at the planned 50,00 € after buying at 20,00 €: 30,00 € profit; the expense takes 5,00 € of it.
      await ok(s, "create_article", { input: articleInput({ name: "Wollmantel", status: "Online", askingPriceCents: 5000, purchasePriceCents: 2000 }) });
      const cdp = await s.context.newCDPSession(page);
      await cdp.send("Emulation.setTimezoneOverride", { timezoneId: m.zone });
      await page.clock.setFixedTime(new Date(m.at));
      await s.open();
      await page.locator(".app-shell").waitFor();
    });
    after(async () => {
      await s?.close();
    });

    const navigate = (name) => page.getByRole("navigation", { name: "Hauptnavigation" }).getByRole("button", { name, exact: true }).click();
    async function confirmNotice(text) {
      await page.locator(".notice span", { hasText: text }).waitFor();
      await page.getByRole("button", { name: "Hinweis schließen" }).click();
    }

    test(`the sale form and the expense form propose ${m.day} and store it`, async () => {
      assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), m.zone);
      await navigate("Artikel");
      await page.locator(".table-link", { hasText: "Wollmantel" }).click();
      await page.getByRole("dialog", { name: "Artikeldetails" }).getByRole("button", { name: "Verkauf erfassen" }).click();
      const sale = page.getByRole("dialog", { name: "Verkauf erfassen" });
      assert.equal(await sale.getByLabel("Verkaufsdatum", { exact: true }).inputValue(), m.day);
      await sale.getByRole("button", { name: "Verkauf speichern" }).click();
      await confirmNotice("Verkauf erfasst.");

      await navigate("Betriebsausgaben");
      await page.getByRole("button", { name: "Ausgabe erfassen" }).click();
      const expense = page.locator(".operation-form");
      assert.equal(await expense.getByLabel("Datum", { exact: true }).inputValue(), m.day);
      await expense.getByLabel("Bezeichnung").fill("Kartons");
      await expense.getByLabel("Betrag in €").fill("5");
      await expense.getByRole("button", { name: "Speichern" }).click();
      await confirmNotice("Ausgabe erfasst.");

      const { sales, expenses } = await loadData(s);
      assert.deepEqual([sales.map((x) => x.soldAt), expenses.map((x) => x.incurredAt)], [[m.day], [m.day]]);
    });

    test(`the overview counts both in "Ergebnis diesen Monat" and names ${m.month}`, async () => {
      await navigate("Übersicht");
      assert.equal(await page.locator(".period-label").innerText(), m.month);
      const tile = page.locator(".metric-primary");
      assert.equal(await tile.locator(".metric-label").innerText(), "Ergebnis diesen Monat");
      assert.equal(await tile.locator(".metric-value").innerText(), euro("25,00"));
      const current = page.locator(".bar-column").last().locator(".bar");
      assert.equal(await current.getAttribute("title"), `${m.short}: ${euro("25,00")}`);
    });

    test(`the analysis opens on ${m.month} with the sale and the expense`, async () => {
      await navigate("Auswertung");
      const select = page.locator(".month-picker select");
      assert.equal(await select.evaluate((el) => el.options[el.selectedIndex].text), m.month);
      assert.equal(await page.locator(".period-heading h2").innerText(), m.month);
      assert.equal(await page.locator(".period-heading span").innerText(), "1 Verkauf");
      assert.deepEqual(await page.locator(".metric-value").allInnerTexts(), [euro("50,00"), euro("25,00"), euro("25,00")]);
      // The fake clock is installed through eval, which the page's policy reports; nothing else may.
      assert.deepEqual(s.consoleErrors.filter((text) => !/'script-src'/.test(text)), []);
    });
  });
}
