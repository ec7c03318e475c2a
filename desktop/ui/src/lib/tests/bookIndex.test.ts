// The lookups kept per load_data answer give the answers of a plain search through the lists:
// each case sets the kept lookup against the search it replaces.
import { describe, expect, it } from "vitest";
import type { Article, Sale } from "../../types";
import {
  activeSaleByArticle,
  articlesById,
  historyOfArticle,
  oncePerList,
  salesById,
  salesOfArticle,
} from "../bookIndex";
import { activeSaleOf, articleHits, articleMatches, initialQuery, sortArticles, type ListQuery } from "../../screens/articles/articleList";
import { activeSalesOfMonth, expensesOfMonth } from "../../screens/figures/months";
import { expense, historyEvent, sale, stockArticle } from "../../tests/fixtures";

const sales: Sale[] = [
  sale({ id: "s1", articleId: "x", status: "returned", soldAt: "2026-03-02" }),
  sale({ id: "s2", articleId: "x", status: "active", soldAt: "2026-03-01" }),
  sale({ id: "s3", articleId: "y", status: "cancelled", soldAt: "2026-02-28" }),
  sale({ id: "s4", articleId: "x", status: "active", soldAt: "2026-02-10" }),
  sale({ id: "s5", articleId: "z", status: "cancelled", soldAt: "2026-02-01" }),
  sale({ id: "s6", articleId: "z", status: "returned", soldAt: "2026-01-20" }),
  sale({ id: "s7", articleId: "w", status: "active", soldAt: "2026-01-05" }),
  sale({ id: "s8", articleId: "y", status: "active", soldAt: "2026-03-15" }),
];
const history = [
  historyEvent({ id: "h1", articleId: "x", kind: "Verkauft" }),
  historyEvent({ id: "h2", articleId: "y", kind: "Storniert" }),
  historyEvent({ id: "h3", articleId: "x", kind: "Retourniert" }),
  historyEvent({ id: "h4", articleId: "x", kind: "Erfasst" }),
];

describe("the lookups by article", () => {
  it.each([
    ["two active sales after a returned one: the first active counts", "x", "s2"],
    ["a cancelled sale before an active one is passed over", "y", "s8"],
    ["only cancelled and returned sales give no active sale", "z", undefined],
    ["a single active sale", "w", "s7"],
    ["an article without sales", "none", undefined],
  ])("%s", (_name, articleId, active) => {
    const plain = sales.find((s) => s.articleId === articleId && s.status === "active");
    expect(plain?.id).toBe(active);
    expect(activeSaleOf(articleId, sales)).toBe(plain);
    expect(activeSaleByArticle(sales).get(articleId)).toBe(plain);
    expect(salesOfArticle(sales, articleId)).toEqual(sales.filter((s) => s.articleId === articleId));
    expect(historyOfArticle(history, articleId)).toEqual(history.filter((h) => h.articleId === articleId));
  });

  it("finds records by id and nothing for an unknown id", () => {
    const articles = [stockArticle("a"), stockArticle("b")];
    expect(articlesById(articles).get("b")).toBe(articles[1]);
    expect(articlesById(articles).get("c")).toBeUndefined();
    expect(salesById(sales).get("s6")).toBe(sales[5]);
  });
});

describe("keeping a lookup per list", () => {
  it("derives once per list and anew for the next answer's list", () => {
    let passes = 0;
    const count = oncePerList((list: readonly number[]) => {
      passes += 1;
      return list.length;
    });
    const first = [1, 2, 3];
    expect([count(first), count(first), count(first)]).toEqual([3, 3, 3]);
    expect(passes).toBe(1);
    expect(count([1])).toBe(1);
    expect(passes).toBe(2);
  });

  it("keeps a result that is undefined without deriving it again", () => {
    let passes = 0;
    const nothing = oncePerList((_list: readonly number[]) => {
      passes += 1;
      return undefined;
    });
    const list = [1];
    nothing(list);
    nothing(list);
    expect(passes).toBe(1);
  });
});

describe("the entries of a month", () => {
  const expenses = [
    expense({ id: "e1", incurredAt: "2026-03-05" }),
    expense({ id: "e2", incurredAt: "2026-02-05" }),
    expense({ id: "e3", incurredAt: "2026-03-31" }),
  ];
  it.each(["2026-03", "2026-02", "2026-01", "2025-12"])("%s holds the same entries as a pass over the lists", (key) => {
    expect(activeSalesOfMonth(sales, key)).toEqual(sales.filter((s) => s.status === "active" && s.soldAt.startsWith(key)));
    expect(expensesOfMonth(expenses, key)).toEqual(expenses.filter((e) => e.incurredAt.startsWith(key)));
  });

  it("hands out a list the caller may change without changing the kept one", () => {
    activeSalesOfMonth(sales, "2026-03").pop();
    expect(activeSalesOfMonth(sales, "2026-03").map((s) => s.id)).toEqual(["s2", "s8"]);
  });
});

describe("the hits against filtering and then sorting", () => {
  const now = new Date(2026, 2, 15, 12, 0, 0);
  const articles: Article[] = [
    stockArticle("1", { name: "Vase blau", askingPriceCents: 500, updatedAt: "2026-03-01T10:00:00+00:00", notes: "Keramik" }),
    stockArticle("2", { name: "Äpfelkorb", askingPriceCents: 1500, updatedAt: "2026-03-03T10:00:00+00:00", status: "Online" }),
    stockArticle("3", { name: "vase grün", askingPriceCents: 500, updatedAt: "2026-03-03T10:00:00+00:00", sku: "VA-3" }),
    stockArticle("4", { name: "Birne", askingPriceCents: 1500, updatedAt: "2026-03-02T10:00:00+00:00", status: "Online" }),
    stockArticle("5", { name: "Vasenset", askingPriceCents: 900, updatedAt: "2026-03-02T10:00:00+00:00", createdAt: "kaputt" }),
  ];
  const sorts = ["Zuletzt geändert", "Name A–Z", "Preis aufsteigend", "Preis absteigend"];
  const narrowings: Partial<ListQuery>[] = [{}, { query: "vase" }, { query: "VA" }, { status: "Online" }, { period: "Letzte 30 Tage" }];

  it.each(sorts.flatMap((sort) => narrowings.map((over) => [sort, JSON.stringify(over), over] as const)))(
    "%s with %s",
    (sort, _label, over) => {
      const q: ListQuery = { ...initialQuery, ...over, sort };
      const plain = sortArticles(
        articles.filter((a) => articleMatches(a, q, now)),
        sort,
      );
      expect(articleHits(articles, q, now).map((a) => a.id)).toEqual(plain.map((a) => a.id));
    },
  );
});
