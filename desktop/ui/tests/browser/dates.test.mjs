// Dates in chromium against the real core. Every date field of every form follows one rule: a
// day that does not exist or a year of five digits, typed by keyboard, is refused with the form's
// message that the date is not valid and nothing is stored; an empty field is refused as missing
// where the date is required and stored empty where it is optional; the leap day of a leap year
// is stored. Then the page under a set clock in three time zones at a moment when the local
// calendar and UTC's disagree: the sale form and the expense form propose the local day, the sale
// and the expense of that moment count in the same month, and the overview and the analysis name
// that month. Last, a page left open over local midnight into a new month turns by itself.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { isDeepStrictEqual } from "node:util";
import { articleInput, loadData, onboarded, openSession, showScreen, skipReason } from "./session.mjs";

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
  await input.fill("");
  if (text === "") return;
  const [day, month, year] = text.split(".");
  const order = await page.evaluate(() =>
    new Intl.DateTimeFormat(navigator.language)
      .formatToParts(new Date(2025, 0, 2))
      .filter((part) => part.type !== "literal")
      .map((part) => part.type),
  );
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
  /** Runs one case; when it fails, the page is loaded afresh so that the next case starts on the frame. */
  async function freshAfterFailure(check) {
    try {
      await check();
    } catch (failure) {
      await s.open();
      await page.locator(".app-shell").waitFor();
      throw failure;
    }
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

  // Each form: how to open it with everything but the date valid, its messages for a date that is
  // not valid and for a missing one (none where the date is optional), where they stand, where a
  // stored record keeps the date, and how to leave it after a refusal.
  const articleForm = (label, member) => ({
    form: "Artikelformular",
    label,
    invalid: "Bitte ein gültiges Datum eingeben.",
    missing: null,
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
  const inlineForm = (screen, button, label, invalid, missing, fill, list, member) => ({
    form: screen,
    label,
    invalid,
    missing,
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
      invalid: "Bitte ein gültiges Datum eingeben.",
      missing: "Datum fehlt.",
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
      form: "Versand",
      label: "Versanddatum",
      invalid: "Bitte ein gültiges Versanddatum eingeben.",
      missing: "Versanddatum fehlt.",
      where: "field",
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
      null,
      (form, title) => form.getByLabel("Was ist zu tun?").fill(title),
      "tasks",
      "dueAt",
    ),
  ];
  // What the date input holds for each typed text, and whether the rule lets it pass: a day that
  // does not exist reads as empty and only the field's validity tells it from an empty one; the
  // five-digit year is taken by the input as it is. Refused days come first: the sale and the
  // shipment can be stored only once.
  const days = [
    { typed: "30.02.2025", holds: "", badInput: true, passes: false },
    { typed: "31.02.2025", holds: "", badInput: true, passes: false },
    { typed: "31.04.2025", holds: "", badInput: true, passes: false },
    { typed: "29.02.2025", holds: "", badInput: true, passes: false },
    { typed: "15.01.20255", holds: "20255-01-15", badInput: false, passes: false },
    { typed: "", holds: "", badInput: false, passes: "optional" },
    { typed: "29.02.2024", holds: "2024-02-29", badInput: false, passes: true },
  ];

  for (const f of forms) {
    for (const day of days) {
      const stored = day.passes === true || (day.passes === "optional" && f.missing === null);
      const message = day.typed === "" ? f.missing : f.invalid;
      const outcome = stored ? `is stored as ${JSON.stringify(day.holds)}` : `is refused with "${message}" and nothing is stored`;
      test(`${f.form}, "${f.label}": ${JSON.stringify(day.typed)} ${outcome}`, () => freshAfterFailure(async () => {
        const tag = day.typed || "leer";
        const form = await f.open(tag);
        const input = form.getByLabel(f.label, { exact: true });
        await typeDate(page, input, day.typed);
        assert.deepEqual(await dateState(input), { value: day.holds, badInput: day.badInput });
        const before = await books();
        if (stored) {
          await form.getByRole("button", { name: f.submit, exact: true }).click();
          await page.locator(".notice").waitFor();
          assert.equal(await f.stored(tag), day.holds);
          await page.getByRole("button", { name: "Hinweis schließen" }).click();
          if (f.form === "Versand") {
            await page.keyboard.press("Escape");
            await drawer().waitFor({ state: "detached" });
          }
          return;
        }
        await form.getByRole("button", { name: f.submit, exact: true }).click();
        const shown = {
          field: input.locator("xpath=..").locator(".field-error"),
          form: form.locator(".field-error[role=alert]"),
        }[f.where];
        await shown.waitFor();
        assert.equal(await shown.innerText(), message);
        if (f.where === "field") assert.equal(await input.getAttribute("aria-invalid"), "true");
        assert.equal(await page.locator(".notice").count(), 0, "no success is reported");
        assert.deepEqual(await books(), before, "nothing reached the store");
        assert.equal(await f.stored(tag), undefined);
        await f.leave(form);
        await page.locator(".overlay").waitFor({ state: "detached" });
      }));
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

// A window left open over local midnight into February. The book: a sale on 31 January (30,00 €
// profit), an expense dated 1 February (5,00 €), a task due 31 January. Each row opens one screen
// at 23:59 on 31 January in its zone, lets the clock run a minute past midnight and checks that
// the screen has turned to the new day without any action and without a new load_data.
const midnight = [
  {
    zone: "Europe/Berlin",
    screen: "Übersicht",
    // With the sale form open above it, which proposes the new day once the old one is over.
    async open(page) {
      await page.locator(".recent-row", { hasText: "Lederjacke" }).click();
      await page.getByRole("dialog", { name: "Artikeldetails" }).getByRole("button", { name: "Verkauf erfassen" }).click();
    },
    read: async (page) => ({
      label: await page.locator(".period-label").innerText(),
      result: await page.locator(".metric-primary .metric-value").innerText(),
      bar: await page.locator(".bar-column").last().locator(".bar").getAttribute("title"),
      proposed: await page.getByRole("dialog", { name: "Verkauf erfassen" }).getByLabel("Verkaufsdatum", { exact: true }).inputValue(),
    }),
    before: { label: "Januar 2026", result: euro("30,00"), bar: `Jan: ${euro("30,00")}`, proposed: "2026-01-31" },
    after: { label: "Februar 2026", result: euro("-5,00"), bar: `Feb: ${euro("-5,00")}`, proposed: "2026-02-01" },
  },
  {
    // Local midnight comes eight hours after UTC's: the analysis turns with the local day.
    zone: "America/Los_Angeles",
    screen: "Auswertung",
    async open() {},
    read: async (page) => ({
      selected: await page.locator(".month-picker select").evaluate((el) => el.options[el.selectedIndex].text),
      heading: await page.locator(".period-heading h2").innerText(),
      count: await page.locator(".period-heading span").innerText(),
      figures: await page.locator(".metric-value").allInnerTexts(),
    }),
    before: { selected: "Januar 2026", heading: "Januar 2026", count: "1 Verkauf", figures: [euro("50,00"), euro("20,00"), euro("30,00")] },
    after: { selected: "Februar 2026", heading: "Februar 2026", count: "0 Verkäufe", figures: [euro("0,00"), euro("5,00"), euro("-5,00")] },
  },
  {
    zone: "Pacific/Auckland",
    screen: "Aufgaben",
    async open() {},
    read: async (page) => ({
      overdue: await page.locator(".metric", { hasText: "Überfällig" }).locator(".metric-value").innerText(),
      marks: await page.locator(".operation-row .operation-overdue").allInnerTexts(),
    }),
    before: { overdue: "0", marks: [] },
    after: { overdue: "1", marks: ["Überfällig"] },
  },
];

for (const row of midnight) {
  test(`at midnight into February in ${row.zone} "${row.screen}" turns to the new day by itself`, { skip: missing ?? false }, async () => {
    const lastMinute = zonedInstant("2026-01-31 23:59", row.zone);
    const s = await openSession();
    try {
      const { page } = s;
      await ok(s, "update_settings", { patch: onboarded });
      const coat = await ok(s, "create_article", { input: articleInput({ name: "Wollmantel", status: "Online", askingPriceCents: 5000, purchasePriceCents: 2000 }) });
      await ok(s, "create_article", { input: articleInput({ name: "Lederjacke", status: "Online" }) });
      await ok(s, "record_sale", {
        input: { articleId: coat.id, soldAt: "2026-01-31", salePriceCents: 5000, buyerShippingCents: 0, platformFeesCents: 0, ownShippingCents: 0, otherCostsCents: 0, note: "" },
      });
      await ok(s, "save_expense", { id: null, input: { title: "Kartons", category: "Material", amountCents: 500, incurredAt: "2026-02-01", note: "" } });
      await ok(s, "save_task", { id: null, input: { title: "Paket versenden", articleId: "", dueAt: "2026-01-31", note: "" } });

      const cdp = await s.context.newCDPSession(page);
      await cdp.send("Emulation.setTimezoneOverride", { timezoneId: row.zone });
      // The clock runs from 23:59:00 while the page loads, then stands at 23:59:30 until it is run.
      await page.clock.install({ time: lastMinute });
      await s.open();
      await page.locator(".app-shell").waitFor();
      await showScreen(page, row.screen);
      await row.open(page);
      await page.clock.pauseAt(new Date(lastMinute.getTime() + 30_000));
      assert.deepEqual(await row.read(page), row.before);

      let loads = 0;
      page.on("request", (r) => {
        if (r.url().endsWith("/__invoke__") && JSON.parse(r.postData() ?? "{}").cmd === "load_data") loads++;
      });
      await page.clock.runFor(60_000);
      assert.deepEqual(await readSettled(() => row.read(page), row.after), row.after);
      assert.equal(loads, 0, "the turn of the day reloads nothing");
    } finally {
      await s.close();
    }
  });
}

/** The instant at which a zone's wall clock shows "YYYY-MM-DD HH:MM". */
function zonedInstant(local, timeZone) {
  const asUtc = new Date(`${local.replace(" ", "T")}:00Z`);
  // The zone's offset at that moment, found from the wall clock it shows at the UTC reading.
  const shown = new Date(`${wallClock(asUtc, timeZone).replace(" ", "T")}:00Z`);
  const instant = new Date(asUtc.getTime() - (shown.getTime() - asUtc.getTime()));
  assert.equal(wallClock(instant, timeZone), local);
  return instant;
}

/** Reads until the reading equals the expected one or a few seconds have passed; the last reading. */
async function readSettled(read, expected) {
  let reading = await read();
  for (let i = 0; i < 50 && !isDeepStrictEqual(reading, expected); i++) {
    await new Promise((done) => setTimeout(done, 100));
    reading = await read();
  }
  return reading;
}
