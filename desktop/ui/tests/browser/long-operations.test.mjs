// A book of years on the expenses and tasks screens, in chromium against the real core: 2,000
// expenses and 1,000 tasks. Each list draws only the rows near the window yet counts, sums and
// orders every entry; a jump of the window stays where it lands; an entry far down, reached by
// scrolling or by walking Tab past the drawn rows, is edited, deleted or ticked off there, and the
// focus comes back to the same entry's control or to the one now in its place, with the view kept.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { frames, loadData, onboarded, openSession, resizeWindow, showScreen, skipReason } from "./session.mjs";
import { focusStop, focusWhereItLies, landing } from "./focus.mjs";

const missing = skipReason();

const EXPENSES = 2000;
const TASKS = 1000;
const SIZES = [
  [375, 667],
  [1280, 720],
];
/** Long enough for a view that runs on by itself to have run on. */
const SETTLE_MS = 500;
const NBSP = "\u00a0";
const ROW = '.operation-rows [role="listitem"]';

const pad = (n, width = 4) => String(n).padStart(width, "0");
/** The i-th day from 2020-01-01, so the expenses' order by date is the reverse of their numbers. */
function day(i) {
  const d = new Date(Date.UTC(2020, 0, 1 + i));
  return d.toISOString().slice(0, 10);
}

/** The rows wholly in the window below the top bar: their place in the list, title and top. */
const rowsInSight = (page) =>
  page.evaluate((selector) => {
    const bar = document.querySelector(".topbar").getBoundingClientRect().bottom;
    return [...document.querySelectorAll(selector)]
      .map((row) => ({ row, box: row.getBoundingClientRect() }))
      .filter(({ box }) => box.top >= bar && box.bottom <= innerHeight)
      .map(({ row, box }) => ({
        pos: Number(row.getAttribute("aria-posinset")),
        title: row.querySelector("strong").textContent,
        top: box.top,
      }));
  }, ROW);

/** The row across the middle of the window, with its top there, and the scroll position. */
const middleRow = (page) =>
  page.evaluate((selector) => {
    const middle = innerHeight / 2;
    const row = [...document.querySelectorAll(selector)].find((r) => {
      const box = r.getBoundingClientRect();
      return box.top <= middle && box.bottom > middle;
    });
    return { y: Math.round(scrollY), pos: row?.getAttribute("aria-posinset") ?? null, top: row?.getBoundingClientRect().top ?? null };
  }, ROW);

/** Jumps the window to `fraction` of its way down, as a thrown scroll bar thumb does, and checks
 *  that it stays there (rows measured above the window move it by their growth only, with the
 *  rows in sight) and shows the right entries in order, without a gap. */
async function jumpAndHold(page, fraction, titles) {
  await page.evaluate((f) => window.scrollTo(0, Math.round((document.documentElement.scrollHeight - innerHeight) * f)), fraction);
  await frames(page);
  const drawn = await middleRow(page);
  await page.waitForTimeout(SETTLE_MS);
  assert.deepEqual(await middleRow(page), drawn, "the window stays where it was put");
  assert.notEqual(drawn.pos, null);
  const rows = await rowsInSight(page);
  assert.ok(rows.length >= 3, JSON.stringify(rows));
  assert.deepEqual(
    rows.map((r) => r.pos),
    rows.map((_, i) => rows[0].pos + i),
    "the rows in sight follow each other",
  );
  assert.deepEqual(
    rows.map((r) => r.title),
    rows.map((r) => titles[r.pos - 1]),
    "in the order of the book",
  );
  assert.ok(rows[0].pos > 100, `far down the list: ${rows[0].pos}`);
  return rows;
}

const figure = (page, label) =>
  page.locator(".metric", { has: page.locator(".metric-label", { hasText: label }) }).locator(".metric-value").innerText();

/** Presses Tab (or `key`) `n` times, a frame apart, as a user walking the list does. */
async function tabs(page, n, key = "Tab") {
  for (let i = 0; i < n; i += 1) {
    await page.keyboard.press(key);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
  }
}

describe("a book of thousands of expenses and tasks", { skip: missing ?? false }, () => {
  let s;
  let page;
  before(async () => {
    s = await openSession();
    page = s.page;
    assert.ok("ok" in (await s.core.call("update_settings", { patch: onboarded })));
    const categories = ["Material", "Fahrt", "Software"];
    const expenses = Array.from({ length: EXPENSES }, (_, i) => ({
      title: `Ausgabe ${pad(i + 1)}`,
      category: categories[i % 3],
      amountCents: 100 + i,
      incurredAt: day(i),
      note: i % 7 === 0 ? "mit Beleg" : "",
    }));
    const tasks = Array.from({ length: TASKS }, (_, i) => ({
      title: `Aufgabe ${pad(i + 1)}`,
      articleId: "",
      dueAt: i % 5 === 0 ? "" : day(3000 + i),
      note: "",
    }));
    // The core answers strictly in order, so the calls may all be on their way at once.
    const answers = await Promise.all([
      ...expenses.map((input) => s.core.call("save_expense", { id: null, input })),
      ...tasks.map((input) => s.core.call("save_task", { id: null, input })),
    ]);
    for (const answer of answers) assert.ok("ok" in answer, JSON.stringify(answer));
    // Every fourth task done, so the filter has both kinds to tell apart.
    const saved = (await loadData(s)).tasks;
    const done = await Promise.all(
      saved.filter((_, i) => i % 4 === 0).map((t) => s.core.call("complete_task", { id: t.id, completed: true })),
    );
    for (const answer of done) assert.ok("ok" in answer, JSON.stringify(answer));
    await s.open();
    await page.locator(".app-shell").waitFor();
  });
  after(async () => {
    await s?.close();
  });

  for (const [width, height] of SIZES) {
    test(`expenses at ${width}x${height}: all counted, a jump holds, an entry far down edited by scrolling and deleted by keyboard`, async () => {
      await resizeWindow(page, width, height);
      await showScreen(page, "Betriebsausgaben");
      await page.locator(ROW).first().waitFor();
      let book = (await loadData(s)).expenses;
      const titles = () => book.map((e) => e.title);
      const cents = book.reduce((total, e) => total + e.amountCents, 0);
      assert.equal(await figure(page, "Einträge"), String(book.length));
      const euros = String(Math.floor(cents / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, ".");
      assert.equal(await figure(page, "Zusätzliche Ausgaben"), `${euros},${pad(cents % 100, 2)}${NBSP}€`);
      assert.equal(await page.locator(".operation-rows").getAttribute("aria-label"), "Ausgabenbuch");
      assert.equal(await page.locator(ROW).first().getAttribute("aria-setsize"), String(book.length));
      const drawn = await page.locator(ROW).count();
      assert.ok(drawn < 80, `${drawn} rows drawn of ${book.length}`);

      // By scrolling: the pencil of an entry in the middle of the window, a new title, Save.
      let rows = await jumpAndHold(page, 0.6, titles());
      const target = rows[Math.floor(rows.length / 2)];
      const entry = book[target.pos - 1];
      await page.getByRole("button", { name: `${entry.title} bearbeiten` }).click();
      const form = page.locator("form.operation-form");
      await form.getByLabel("Bezeichnung").fill(`${entry.title} geändert`);
      await form.getByRole("button", { name: "Speichern" }).click();
      await form.waitFor({ state: "detached" });
      await page.waitForFunction(
        (key) => document.activeElement?.getAttribute("data-focus-key") === key,
        `expense-${entry.id}-edit`,
      );
      let stop = await focusStop(page);
      assert.equal(stop.name, `${entry.title} geändert bearbeiten`);
      assert.ok(stop.inSight, JSON.stringify(stop));
      assert.equal(stop.ring, "");
      book = (await loadData(s)).expenses;
      assert.equal(book[target.pos - 1].title, `${entry.title} geändert`, "the entry keeps its place in the list");

      // By keyboard: from an entry in sight, Tab walks on past the drawn rows (two stops a row).
      rows = await jumpAndHold(page, 0.3, titles());
      const start = rows[0].pos;
      await focusWhereItLies(page.getByRole("button", { name: `${book[start - 1].title} bearbeiten` }));
      // Then two rows back with Shift+Tab, so that the entry after it lies in sight as well.
      const ahead = 30;
      await tabs(page, 2 * ahead + 1);
      await tabs(page, 4, "Shift+Tab");
      const doomed = book[start - 1 + ahead - 2];
      stop = await focusStop(page);
      assert.equal(stop.name, `${doomed.title} löschen`);
      assert.ok(stop.inSight, JSON.stringify(stop));
      const next = book[start + ahead - 2];
      // The question opens in the row, brought into sight; the view is taken once it shows.
      await page.keyboard.press("Enter");
      await page.getByRole("alertdialog", { name: "Ausgabe endgültig löschen?" }).waitFor();
      await page.keyboard.press("Tab");
      assert.equal((await focusStop(page)).name, "Löschen");
      // Any row in sight but the one that goes stands for the view.
      const landed = await landing(page, `${ROW}:not(:has([role="alertdialog"]))`, async () => {
        await page.keyboard.press("Enter");
        await page.getByRole("alertdialog").waitFor({ state: "detached" });
        await page.waitForFunction((title) => ![...document.querySelectorAll(".operation-row strong")].some((el) => el.textContent === title), doomed.title);
      });
      assert.equal(landed.name, `${next.title} löschen`, "the same button of the entry now in its place");
      assert.ok(landed.inSight, JSON.stringify(landed));
      assert.equal(landed.ring, "");
      assert.equal(landed.moved, 0, "the view stays where it was");
      assert.equal(await figure(page, "Einträge"), String(book.length - 1));
      await page.evaluate(() => window.scrollTo(0, 0));
    });

    test(`tasks at ${width}x${height}: all counted, a jump holds, an entry far down ticked off by keyboard and reopened`, async () => {
      await resizeWindow(page, width, height);
      await showScreen(page, "Aufgaben");
      await page.locator(ROW).first().waitFor();
      const all = (await loadData(s)).tasks;
      const open = all.filter((t) => t.completedAt === "");
      assert.equal(await figure(page, "Offen"), String(open.length));
      assert.equal(await figure(page, "Erledigt"), String(all.length - open.length));
      assert.equal(await page.locator(ROW).first().getAttribute("aria-setsize"), String(open.length));

      // Ticked off: the focus moves on to the toggle of the task now in its place.
      let rows = await jumpAndHold(page, 0.5, open.map((t) => t.title));
      const start = rows[0].pos;
      await focusWhereItLies(page.getByRole("listitem").filter({ hasText: open[start - 1].title }).getByRole("button", { name: "Als erledigt markieren" }));
      // Three stops a row: the toggle, the pencil and the trash.
      const ahead = 12;
      await tabs(page, 3 * ahead);
      const ticked = open[start - 1 + ahead];
      let stop = await focusStop(page);
      assert.equal(stop.name, "Als erledigt markieren");
      assert.equal(
        await page.evaluate(() => document.activeElement.closest('[role="listitem"]').querySelector("strong").textContent),
        ticked.title,
      );
      const landed = await landing(page, ROW, async () => {
        await page.keyboard.press("Enter");
        await page.waitForFunction((title) => ![...document.querySelectorAll(".operation-row strong")].some((el) => el.textContent === title), ticked.title);
      });
      assert.equal(landed.name, "Als erledigt markieren");
      assert.ok(landed.inSight, JSON.stringify(landed));
      assert.equal(landed.moved, 0, "the view stays where it was");
      assert.equal(
        await page.evaluate(() => document.activeElement.closest('[role="listitem"]').querySelector("strong").textContent),
        open[start + ahead].title,
      );
      assert.equal(await figure(page, "Offen"), String(open.length - 1));

      // Reopened under "Alle", far down: the task stays listed and its toggle keeps the focus.
      await page.getByLabel("Anzeigen").selectOption("all");
      const listed = (await loadData(s)).tasks;
      rows = await jumpAndHold(page, 0.8, listed.map((t) => t.title));
      const doneRow = rows.find((r) => listed[r.pos - 1].completedAt !== "");
      assert.ok(doneRow, "a done task in sight");
      const reopen = page.getByRole("listitem").filter({ hasText: doneRow.title }).getByRole("button", { name: "Wieder öffnen" });
      await focusWhereItLies(reopen);
      await page.keyboard.press("Enter");
      await page.waitForFunction(
        (title) =>
          [...document.querySelectorAll(".operation-row")].some(
            (row) => row.querySelector("strong").textContent === title && !row.classList.contains("operation-done"),
          ),
        doneRow.title,
      );
      await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Als erledigt markieren");
      stop = await focusStop(page);
      assert.ok(stop.inSight, JSON.stringify(stop));
      assert.equal(
        await page.evaluate(() => document.activeElement.closest('[role="listitem"]').querySelector("strong").textContent),
        doneRow.title,
      );
      assert.equal(await figure(page, "Offen"), String(open.length));
      await page.getByLabel("Anzeigen").selectOption("open");
      await page.evaluate(() => window.scrollTo(0, 0));
    });
  }
});
