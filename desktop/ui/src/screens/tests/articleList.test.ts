// The article list's search, filters, sort, option lists and bulk selection rules as tables.
import { describe, expect, it } from "vitest";
import type { Article, ArticleStatus, Sale } from "../../types";
import {
  activeSaleOf,
  articleHits,
  articleMatches,
  BULK_LIMIT,
  canBulkArchive,
  canBulkOnline,
  categoryOptions,
  initialQuery,
  lower,
  periodThreshold,
  platformOptions,
  selectedHits,
  sortArticles,
  toggleSelection,
  type ListQuery,
} from "../articles/articleList";
import { sale as saleRecord, stockArticle as article } from "../../tests/fixtures";

// 15 March 2026, 12:00 in Berlin (the tests run with TZ=Europe/Berlin).
const now = new Date(2026, 2, 15, 12, 0, 0);

const ids = (list: readonly Article[]) => list.map((a) => a.id);
const q = (over: Partial<ListQuery>): ListQuery => ({ ...initialQuery, ...over });

describe("the search", () => {
  const articles = [
    article("mantel", { name: "Wollmantel marine", notes: "Kaum getragen" }),
    article("kamera", { name: "Vintage Kamera", sku: "K-17", category: "Elektronik" }),
    article("vase", { name: "Keramikvase", platform: "Vinted", notes: "Größe M" }),
    article("spaced", { name: "Tisch", notes: "alter Tisch" }),
  ];
  it.each([
    ["an empty text finds everything", "", ["mantel", "kamera", "vase", "spaced"]],
    ["a lower-case word finds a capitalised word in the notes", "kaum", ["mantel"]],
    ["an upper-case text finds lower-case names", "KERAMIK", ["vase"]],
    ["the SKU is searched", "k-17", ["kamera"]],
    ["the category is searched", "elektro", ["kamera"]],
    ["the platform is searched", "vinted", ["vase"]],
    ["German letters compare in lower case", "GRÖSSE", []],
    ["an umlaut in upper case finds its lower case", "GRÖ", ["vase"]],
    ["a leading space is not trimmed and finds only texts holding it", " tisch", ["spaced"]],
    ["a text found nowhere finds nothing", "lampe", []],
  ])("%s", (_name, query, expected) => {
    expect(ids(articleHits(articles, q({ query }), now))).toEqual(expected);
  });

  it("finds the same on an answer first listed without a search as on a fresh one", () => {
    const listedFirst = articles.map((a) => ({ ...a }));
    expect(ids(articleHits(listedFirst, q({}), now))).toEqual(["mantel", "kamera", "vase", "spaced"]);
    for (const query of ["kaum", "GRÖ", "vinted", "lampe"]) {
      expect(ids(articleHits(listedFirst, q({ query }), now))).toEqual(ids(articleHits(articles, q({ query }), now)));
    }
  });

  it.each([
    ["umlauts and sharp s", "ÄÖÜ ẞ Straße"],
    ["dotted and dotless capital I", "İSTANBUL Iİıi"],
    ["a final sigma", "ΟΔΟΣ ΣΑΣ"],
    ["a capital I with a grave accent", "ÌÍĨ"],
    ["letters beyond the basic plane", "𐐀𐐁"],
  ])("lower-cases %s as the German locale does", (_name, text) => {
    expect(lower(text)).toBe(text.toLocaleLowerCase("de-DE"));
  });
});

describe("the filters", () => {
  const articles = [
    article("a", { status: "Online", platform: "Vinted", category: "Kleidung", createdAt: "2026-03-10T08:00:00+00:00" }),
    article("b", { status: "Im Bestand", platform: "eBay", category: "Kleidung", createdAt: "2026-01-01T00:30:00+00:00" }),
    article("c", { status: "Online", platform: "eBay", category: "Wohnen", createdAt: "2025-12-31T22:59:59.999999999+00:00" }),
    article("d", { status: "Archiviert", platform: "", category: "", createdAt: "2026-02-13T10:59:59+00:00" }),
    article("e", { status: "Online", platform: "Vinted", createdAt: "kein Zeitpunkt" }),
  ];
  it.each([
    ["the initial values let every article through", {}, ["a", "b", "c", "d", "e"]],
    ["a status keeps only that status", { status: "Online" }, ["a", "c", "e"]],
    ["a status no article has keeps nothing", { status: "Verkauft" }, []],
    ["a platform keeps only that platform", { platform: "eBay" }, ["b", "c"]],
    ["a category keeps only that category", { category: "Kleidung" }, ["a", "b"]],
    ["filters combine", { status: "Online", platform: "eBay" }, ["c"]],
    // Berlin's 1 January 2026 begins at 23:00 UTC on 31 December.
    ["this year starts at local midnight of 1 January", { period: "Dieses Jahr" }, ["a", "b", "d"]],
    ["the last 30 days reach back exactly 30 days", { period: "Letzte 30 Tage" }, ["a"]],
    ["a status and a period combine", { status: "Online", period: "Dieses Jahr" }, ["a"]],
  ])("%s", (_name, over, expected) => {
    expect(ids(articleHits(articles, q({ ...over, sort: "unsorted" }), now))).toEqual(expected);
  });

  it.each([
    ["Jeder Zeitraum", 0],
    ["Letzte 30 Tage", now.getTime() - 30 * 86_400_000],
    ["Dieses Jahr", Date.UTC(2025, 11, 31, 23, 0, 0)],
  ])("the period %s starts at %d", (period, threshold) => {
    expect(periodThreshold(period, now)).toBe(threshold);
  });

  it("keeps an article created exactly 30 days ago and drops one a millisecond older", () => {
    const edge = new Date(now.getTime() - 30 * 86_400_000);
    const before = new Date(edge.getTime() - 1);
    const list = [
      article("edge", { createdAt: edge.toISOString().replace("Z", "+00:00") }),
      article("older", { createdAt: before.toISOString().replace("Z", "+00:00") }),
    ];
    expect(ids(articleHits(list, q({ period: "Letzte 30 Tage" }), now))).toEqual(["edge"]);
  });

  // The whole list leaves out only what was created before 1970; an unreadable time lets it in.
  it.each([
    ["the last second of 1969", "1969-12-31T23:59:59+00:00", false],
    ["the start of 1970", "1970-01-01T00:00:00+00:00", true],
    ["the start of 1970 an hour east of UTC", "1970-01-01T00:00:00+01:00", false],
    ["the start of 1970 an hour west of UTC", "1970-01-01T00:00:00-01:00", true],
    ["1971 with day zero and the largest offset", "1971-01-00T00:00:00+99:99", true],
    ["1971 with month zero and the largest offset", "1971-00-01T00:00:00+99:99", true],
    ["a two-digit year, which counts from 1900", "0069-06-01T00:00:00+00:00", false],
    ["the last year of four digits", "9999-12-31T23:59:59.999999999+00:00", true],
    ["a date alone", "1969-12-31", false],
    ["an unreadable text", "kein Zeitpunkt", true],
    ["a text starting like a late year", "2026 irgendwann", true],
    ["an empty text", "", true],
  ])("the whole period with a creation time of %s: listed %s", (_name, createdAt, listed) => {
    const list = [article("x", { createdAt })];
    expect(articleHits(list, q({ sort: "unsorted" }), now).length === 1).toBe(listed);
    expect(articleMatches(list[0], q({}), now)).toBe(listed);
  });
});

describe("the sort", () => {
  const articles = [
    article("1", { name: "Zange", askingPriceCents: 500, updatedAt: "2026-03-01T10:00:00+00:00" }),
    article("2", { name: "Äpfelkorb", askingPriceCents: 1500, updatedAt: "2026-03-03T10:00:00+00:00" }),
    article("3", { name: "apfel", askingPriceCents: 500, updatedAt: "2026-03-02T10:00:01.5+00:00" }),
    article("4", { name: "Birne", askingPriceCents: 900, updatedAt: "2026-03-02T10:00:00+00:00" }),
    article("5", { name: "birne", askingPriceCents: 1500, updatedAt: "2026-03-03T10:00:00+00:00" }),
  ];
  it.each([
    ["Name A–Z compares the German way, umlauts beside their letter", "Name A–Z", ["3", "2", "5", "4", "1"]],
    ["Preis aufsteigend keeps the data's order for equal prices", "Preis aufsteigend", ["1", "3", "4", "2", "5"]],
    ["Preis absteigend keeps the data's order for equal prices", "Preis absteigend", ["2", "5", "4", "1", "3"]],
    ["Zuletzt geändert puts the latest change first", "Zuletzt geändert", ["2", "5", "3", "4", "1"]],
  ])("%s", (_name, sort, expected) => {
    expect(ids(sortArticles(articles, sort))).toEqual(expected);
  });
});

describe("the option lists", () => {
  it("hold each non-empty text once, capitals before small letters", () => {
    const list = [
      article("1", { platform: "eBay", category: "wohnen" }),
      article("2", { platform: "Vinted", category: "" }),
      article("3", { platform: "", category: "Kleidung" }),
      article("4", { platform: "eBay", category: "Wohnen" }),
      article("5", { platform: "Amazon", category: "Kleidung" }),
    ];
    expect(platformOptions(list)).toEqual(["Amazon", "Vinted", "eBay"]);
    expect(categoryOptions(list)).toEqual(["Kleidung", "Wohnen", "wohnen"]);
  });
});

describe("the active sale", () => {
  const sale = (id: string, articleId: string, status: Sale["status"]): Sale =>
    saleRecord({ id, articleId, status, soldAt: "2026-03-01", salePriceCents: 1000, createdAt: "2026-03-01T10:00:00+00:00" });
  const sales = [sale("s1", "x", "cancelled"), sale("s2", "y", "active"), sale("s3", "x", "active"), sale("s4", "x", "active")];
  it.each([
    ["the first active sale of the article", "x", "s3"],
    ["another article's sale is not taken", "y", "s2"],
    ["no sale gives none", "z", undefined],
  ])("%s", (_name, articleId, expected) => {
    expect(activeSaleOf(articleId, sales)?.id).toBe(expected);
  });
});

describe("the bulk selection", () => {
  const statuses: ArticleStatus[] = ["Im Bestand", "Online", "Pausiert", "Retourniert", "Storniert", "Archiviert", "Verkauft"];
  const byStatus = Object.fromEntries(statuses.map((s) => [s, article(s, { status: s })])) as Record<ArticleStatus, Article>;

  it.each([
    ["nothing selected allows neither", [], false, false],
    ["stock, paused, returned and cancelled may go online", ["Im Bestand", "Pausiert", "Retourniert", "Storniert"], true, true],
    ["an online article blocks going online but not archiving", ["Im Bestand", "Online"], false, true],
    ["a sold article blocks going online", ["Verkauft"], false, true],
    ["an archived article blocks archiving", ["Im Bestand", "Archiviert"], false, false],
  ] as [string, ArticleStatus[], boolean, boolean][])("%s", (_name, chosen, online, archive) => {
    const selected = chosen.map((s) => byStatus[s]);
    expect(canBulkOnline(selected)).toBe(online);
    expect(canBulkArchive(selected)).toBe(archive);
  });

  it("acts only on the selected ids that are hits, in hit order", () => {
    const hits = [article("a"), article("b"), article("c")];
    expect(ids(selectedHits(hits, ["c", "hidden", "a"]))).toEqual(["a", "c"]);
  });

  const full = Array.from({ length: BULK_LIMIT }, (_, i) => `id${i}`);
  it.each([
    ["adds an id that is not selected", ["a"], "b", ["a", "b"]],
    ["removes an id that is selected", ["a", "b"], "a", ["b"]],
    ["adds the 200th id", full.slice(1), "id0", [...full.slice(1), "id0"]],
    ["adds nothing to 200 ids", full, "new", full],
    ["still removes from 200 ids", full, "id5", full.filter((id) => id !== "id5")],
  ])("%s", (_name, selection, id, expected) => {
    expect(toggleSelection(selection, id)).toEqual(expected);
  });
});
