// A refused save of an inline form in chromium against the real core, with a second core process
// on the same data folder standing in for another window that changed the book meanwhile: the
// expense deleted there, or the example article of the task removed. The form sits far down a
// long list; the frame's error must still be in the window, read out once, and the form must
// keep what was typed. At 1280 × 820 and at 375 pixels.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { startCore } from "./core.mjs";
import { coreBinary, onboarded, openSession, outputDir, skipReason } from "./session.mjs";

const missing = skipReason();

describe("a refused inline save stays in sight", { skip: missing ?? false }, () => {
  let s;
  let page;
  let otherWindow;

  /** Runs a command in the other window's core; a refusal fails the test. */
  async function elsewhere(cmd, args = {}) {
    const answer = await otherWindow.call(cmd, args);
    assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
    return answer.ok;
  }

  before(async () => {
    s = await openSession();
    page = s.page;
    otherWindow = startCore(coreBinary, s.dataRoot);
    await elsewhere("update_settings", { patch: onboarded });
    // Enough rows that the last one lies far below the banner's place at the top of the page.
    for (let i = 1; i <= 24; i++) {
      const day = String(i).padStart(2, "0");
      await elsewhere("save_expense", {
        id: null,
        input: { title: `Klebeband ${i}`, category: "Material", amountCents: 100 * i, incurredAt: `2025-03-${day}`, note: "" },
      });
      await elsewhere("save_task", { id: null, input: { title: `Inserat ${i}`, articleId: "", dueAt: `2030-01-${day}`, note: "" } });
    }
  });
  after(async () => {
    await otherWindow?.stop();
    await s?.close();
  });

  // Each row adds the record that will be edited last in its list (the oldest expense, the task
  // due latest), then changes the book behind the open form in the other window.
  let added = 0;
  const forms = [
    {
      screen: "Betriebsausgaben",
      refusal: "Ausgabe nicht gefunden",
      async add(title) {
        const expense = await elsewhere("save_expense", {
          id: null,
          input: { title, category: "Fahrt", amountCents: 1250, incurredAt: `2020-01-${20 - added}`, note: "" },
        });
        return () => elsewhere("delete_expense", { id: expense.id });
      },
    },
    {
      screen: "Aufgaben",
      refusal: "Artikel nicht gefunden",
      async add(title) {
        await elsewhere("insert_examples");
        const article = (await elsewhere("load_data")).articles.find((a) => a.example);
        const dueAt = `2099-12-${10 + added}`;
        await elsewhere("save_task", { id: null, input: { title, articleId: article.id, dueAt, note: "" } });
        return () => elsewhere("remove_examples");
      },
    },
  ];
  const sizes = [
    [1280, 820],
    [375, 740],
  ];

  for (const form of forms) {
    for (const [width, height] of sizes) {
      test(`${form.screen} at ${width} × ${height}: "${form.refusal}" is in the window beside the form`, async () => {
        const title = `Ziel ${width}`;
        added++;
        const changeBook = await form.add(title);
        await page.setViewportSize({ width, height });
        await s.open();
        await page.locator(".app-shell").waitFor();
        const menu = page.getByRole("button", { name: "Navigation öffnen" });
        if (await menu.isVisible()) {
          await menu.click();
          await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
        }
        await page.getByRole("navigation").getByRole("button", { name: form.screen }).click();

        // Scroll down to the last row and open it in the form. The list draws only the rows near
        // the window, so the last one is there once the window has reached the list's end.
        await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        await page.waitForFunction(() => {
          const row = [...document.querySelectorAll(".operation-row")].at(-1);
          return row !== undefined && row.getAttribute("aria-posinset") === row.getAttribute("aria-setsize");
        });
        const last = page.locator(".operation-row").last();
        await last.scrollIntoViewIfNeeded();
        assert.match(await last.innerText(), new RegExp(title));
        await last.getByRole("button", { name: `${title} bearbeiten` }).click();
        const editor = page.locator("form.operation-form");
        const typed = { title: `${title} geändert`, note: "Noch vor dem Wochenende" };
        await editor.locator("input[type=text]").first().fill(typed.title);
        await editor.locator("textarea").fill(typed.note);
        // Read the form as a whole: its top right under the top bar, the page heading far above.
        await editor.evaluate((el) => {
          const below = document.querySelector(".topbar").getBoundingClientRect().bottom;
          window.scrollBy(0, el.getBoundingClientRect().top - below);
        });
        const headingBottom = await page.locator(".page-heading").evaluate((el) => el.getBoundingClientRect().bottom);
        assert.ok(headingBottom < 0, `the page heading ends at ${headingBottom}, still in the window`);

        await changeBook();
        await editor.getByRole("button", { name: "Speichern" }).click();

        const alert = page.getByRole("alert");
        await alert.waitFor();
        assert.equal(await alert.count(), 1, "read out once");
        assert.match(await alert.innerText(), new RegExp(`^${form.refusal}$`));
        const place = await alert.evaluate((el) => {
          const r = el.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return {
            top: r.top,
            bottom: r.bottom,
            left: r.left,
            right: r.right,
            width: document.documentElement.clientWidth,
            height: window.innerHeight,
            uncovered: hit !== null && el.contains(hit),
          };
        });
        assert.ok(
          place.top >= 0 && place.bottom <= place.height && place.left >= 0 && place.right <= place.width,
          `the message lies at ${JSON.stringify(place)}`,
        );
        assert.ok(place.uncovered, "nothing covers the message");

        assert.equal(await editor.locator("input[type=text]").first().inputValue(), typed.title, "the form keeps the title");
        assert.equal(await editor.locator("textarea").inputValue(), typed.note, "the form keeps the note");
        await mkdir(outputDir, { recursive: true });
        await page.screenshot({ path: join(outputDir, `inline-refusal-${form.screen}-${width}.png`) });
        assert.deepEqual(s.consoleErrors, []);
      });
    }
  }
});
