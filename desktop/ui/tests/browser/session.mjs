// One browser session against the built page: a fresh data folder, the test server with a real
// core, and Debian's chromium driven headless with a fresh profile; plus the setup the browser
// test files share (the skip reason, an onboarded book with or without the examples, the core's data).
import assert from "node:assert/strict";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { randomUUID } from "node:crypto";
import { chromium } from "playwright-core";
import { startServer } from "./server.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const uiRoot = resolve(here, "../..");
export const repoRoot = resolve(uiRoot, "../..");
// QUORVEL_UI_DIST lets parallel work build and test its own copy of the page.
export const dist = process.env.QUORVEL_UI_DIST ? resolve(process.env.QUORVEL_UI_DIST) : join(uiRoot, "dist");
export const outputDir = process.env.QUORVEL_UI_TEST_OUTPUT ? resolve(process.env.QUORVEL_UI_TEST_OUTPUT) : join(uiRoot, "test-output");
export const coreBinary = process.env.KONTAVISTA_INVOKE ?? join(repoRoot, "build/desktop/commands/kontavista-invoke");
export const browserBinary = process.env.CHROMIUM ?? "/usr/bin/chromium";

/** Why the browser tests cannot run here, or null when they can. */
export function missingPrerequisite() {
  if (!existsSync(coreBinary)) return `kontavista-invoke not built yet (${coreBinary})`;
  if (!existsSync(browserBinary)) return `chromium not installed (${browserBinary})`;
  if (!existsSync(join(dist, "index.html"))) return `page not built (${dist})`;
  return null;
}

/** The skip reason of a browser test file, printed once so a skipped run says why; null when it can run. */
export function skipReason() {
  const missing = missingPrerequisite();
  if (missing) console.log(`# browser tests skipped: ${missing}`);
  return missing;
}

/** Settings of a book past its onboarding, for tests that start on the frame's pages. */
export const onboarded = {
  onboarded: true,
  usageType: "Gelegentlich",
  platforms: ["Vinted"],
  dashboardModules: ["Gewinn", "Bestand", "Monatsansicht"],
  backupFolder: "",
};

/** An article input as the form sends it: an item in stock at 25 € bought for 8 €, with the given members changed. */
export function articleInput(changes = {}) {
  return {
    name: "Artikel",
    category: "",
    platform: "Vinted",
    sourceUrl: "",
    sku: "",
    notes: "",
    status: "Im Bestand",
    purchasedAt: "",
    listedAt: "",
    askingPriceCents: 2500,
    purchasePriceCents: 800,
    purchaseShippingCents: 0,
    preparationCents: 0,
    packagingCents: 0,
    otherCostsCents: 0,
    ...changes,
  };
}

/** The session core's whole data as load_data answers it; a refusal fails the test with the answer. */
export async function loadData(s) {
  const answer = await s.core.call("load_data");
  assert.ok("ok" in answer, JSON.stringify(answer));
  return answer.ok;
}

/** Runs one command in the session's core behind the page's back; a refusal fails the test. */
export async function callCore(s, cmd, args = {}) {
  const answer = await s.core.call(cmd, args);
  assert.ok("ok" in answer, `${cmd}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

/** Records today's sale of the named article of the session's book for 39 € (1,50 € fees, 4,49 €
 *  own shipping); resolves with the sale. */
export async function sellToday(s, name, note = "") {
  const { articles } = await loadData(s);
  const article = articles.find((a) => a.name === name);
  assert.ok(article, `no article "${name}"`);
  return callCore(s, "record_sale", {
    input: {
      articleId: article.id,
      soldAt: localToday(),
      salePriceCents: 3900,
      buyerShippingCents: 0,
      platformFeesCents: 150,
      ownShippingCents: 449,
      otherCostsCents: 0,
      note,
    },
  });
}

const pad = (n) => String(n).padStart(2, "0");
/** Today in the test machine's own calendar, as the page's date inputs take it. */
export function localToday() {
  const d = new Date();
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** Resizes the window and waits until its style has followed: with the blurred surfaces drawn,
 *  the new width reaches the style a frame or two later. */
export async function resizeWindow(page, width, height) {
  await page.setViewportSize({ width, height });
  await page.waitForFunction((w) => window.innerWidth === w, width);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** Waits two frames: the page's own reactions to a change (its scroll, a focus a frame later) are done. */
export const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

/** Adds `count` articles "Artikel 01", "Artikel 02", … to the session's book behind the page's back. */
export async function seedArticles(s, count) {
  for (let i = 1; i <= count; i += 1) {
    await callCore(s, "create_article", { input: articleInput({ name: `Artikel ${String(i).padStart(2, "0")}` }) });
  }
}

/** Goes to a screen through the navigation, opening the menu first where the sidebar is hidden. */
export async function showScreen(page, name) {
  const menu = page.getByRole("button", { name: "Navigation öffnen" });
  if (await menu.isVisible()) {
    await menu.click();
    await page.waitForFunction(() => document.querySelector(".sidebar").getBoundingClientRect().x === 0);
  }
  await page.getByRole("navigation").getByRole("button", { name }).click();
  await page.locator(".content h1").waitFor();
  await page.evaluate(() => document.fonts.ready);
}

/** Presses Escape until no dialog or question is left; Escape closes only the topmost layer
 *  (a question first), so each press must take one away. */
export async function closeLayers(page) {
  const layers = '[role="dialog"], [role="alertdialog"]';
  for (let i = 0; i < 6 && (await page.locator(layers).count()) > 0; i += 1) {
    const count = await page.locator(layers).count();
    await page.keyboard.press("Escape");
    await page.waitForFunction(([sel, n]) => document.querySelectorAll(sel).length < n, [layers, count]);
  }
  assert.equal(await page.locator(layers).count(), 0);
}

/** Waits until the slides and fades have ended (the drawer slides in, the sidebar out). */
export function settled(page) {
  return page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect.getComputedTiming().endTime !== Infinity)
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );
}

/** Puts the session's book past its onboarding and fills it with the example articles; each step must succeed. */
export async function seedExamples(s) {
  for (const [cmd, args] of [
    ["update_settings", { patch: onboarded }],
    ["insert_examples", {}],
  ]) {
    const answer = await s.core.call(cmd, args);
    assert.ok("ok" in answer, JSON.stringify(answer));
  }
}

export async function openSession() {
  const dataRoot = await mkdtemp(join(tmpdir(), "quorvel-ui-data-"));
  const profile = await mkdtemp(join(tmpdir(), "quorvel-ui-profile-"));
  const server = await startServer({ dist, binary: coreBinary, dataRoot });
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: browserBinary,
    headless: true,
    viewport: { width: 1280, height: 820 },
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const requests = [];
  const consoleErrors = [];
  page.on("request", (r) => requests.push(r.url()));
  // The browser asks for /favicon.ico on its own; the page never refers to it.
  page.on("response", (r) => {
    if (r.status() >= 400 && new URL(r.url()).pathname !== "/favicon.ico") consoleErrors.push(`${r.status()} ${r.url()}`);
  });
  page.on("console", (m) => {
    if (/Refused to|Content Security Policy/.test(m.text())) consoleErrors.push(m.text());
    else if (m.type() === "error" && !m.text().startsWith("Failed to load resource")) consoleErrors.push(m.text());
  });
  page.on("pageerror", (e) => consoleErrors.push(String(e)));

  return {
    page,
    context,
    server,
    core: server.core,
    requests,
    consoleErrors,
    dataRoot,
    async open() {
      await page.goto(server.origin + "/");
    },
    /** Drops a draft into the inbox as the browser bridge would; resolves with it. */
    async addDraft(title, priceCents = 1250) {
      const inbox = join(dataRoot, "Kontavista", "data", "inbox");
      await mkdir(inbox, { recursive: true });
      const draft = {
        id: randomUUID(),
        title,
        priceCents,
        link: "https://example.org/angebot",
        platform: "Vinted",
        note: "",
        receivedAt: new Date().toISOString().replace("Z", "+00:00"),
      };
      await writeFile(join(inbox, `${draft.id}.json`), JSON.stringify(draft));
      return { draft, file: join(inbox, `${draft.id}.json`) };
    },
    async close() {
      await context.close();
      await server.stop();
      await rm(profile, { recursive: true, force: true });
      await rm(dataRoot, { recursive: true, force: true });
    },
  };
}
