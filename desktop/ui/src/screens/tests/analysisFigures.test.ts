// The analysis figures: the months on offer, a month's revenue, costs and profit, the
// breakdowns by the article's current platform and category, and the stock-age buckets.
import { describe, expect, it } from "vitest";
import type { ArticleStatus } from "../../types";
import { ageInDays, breakdown, monthFigures, monthOptions, salesWord, stockAge } from "../figures/analysisFigures";
import { article, expense, sale } from "../../tests/fixtures";

// Article costs 1200; the sale brings 3400 of revenue and costs 600 of its own.
const jacket = article({
  id: "a1",
  platform: "Vinted",
  category: "Kleidung",
  purchasePriceCents: 1000,
  purchaseShippingCents: 100,
  preparationCents: 50,
  packagingCents: 20,
  otherCostsCents: 30,
});
const jacketSale = sale({
  id: "s1",
  articleId: "a1",
  soldAt: "2026-03-15",
  salePriceCents: 3000,
  buyerShippingCents: 400,
  platformFeesCents: 200,
  ownShippingCents: 300,
  otherCostsCents: 100,
});

describe("the months on offer", () => {
  it.each([
    { name: "no data offers only the current month", sales: [], expenses: [], options: ["2026-03"] },
    {
      name: "months of sales of any status and of expenses, newest first, each once",
      sales: [
        sale({ id: "s1", soldAt: "2025-12-24", status: "cancelled" }),
        sale({ id: "s2", soldAt: "2026-01-02", status: "returned" }),
        sale({ id: "s3", soldAt: "2026-01-20" }),
      ],
      expenses: [expense({ incurredAt: "2025-11-30" }), expense({ id: "e2", incurredAt: "2026-01-31" })],
      options: ["2026-03", "2026-01", "2025-12", "2025-11"],
    },
    {
      name: "a month after the current one sorts before it",
      sales: [sale({ soldAt: "2026-05-01" })],
      expenses: [],
      options: ["2026-05", "2026-03"],
    },
  ])("$name", ({ sales, expenses, options }) => {
    expect(monthOptions({ sales, expenses }, "2026-03")).toEqual(options);
  });
});

describe("the figures of a month", () => {
  const zero = { revenueCents: 0, saleCostsCents: 0, operatingCostsCents: 0, costsCents: 0, profitCents: 0 };
  it.each([
    { name: "no data gives zeros", sales: [], expenses: [], count: 0, figures: zero },
    {
      name: "an active sale brings revenue and its realised costs",
      sales: [jacketSale],
      expenses: [],
      count: 1,
      figures: { revenueCents: 3400, saleCostsCents: 1800, operatingCostsCents: 0, costsCents: 1800, profitCents: 1600 },
    },
    { name: "a cancelled sale counts nothing", sales: [{ ...jacketSale, status: "cancelled" as const }], expenses: [], count: 0, figures: zero },
    { name: "a returned sale counts nothing", sales: [{ ...jacketSale, status: "returned" as const }], expenses: [], count: 0, figures: zero },
    { name: "a sale of the last day of the month before counts nothing", sales: [{ ...jacketSale, soldAt: "2026-02-28" }], expenses: [], count: 0, figures: zero },
    {
      name: "a sale whose article is gone brings revenue but no costs",
      sales: [{ ...jacketSale, articleId: "gone" }],
      expenses: [],
      count: 1,
      figures: { revenueCents: 3400, saleCostsCents: 0, operatingCostsCents: 0, costsCents: 0, profitCents: 3400 },
    },
    {
      name: "expenses only: costs are the operating costs and the profit their negative",
      sales: [],
      expenses: [expense({ amountCents: 1299, incurredAt: "2026-03-01" }), expense({ id: "e2", amountCents: 1, incurredAt: "2026-03-31" })],
      count: 0,
      figures: { revenueCents: 0, saleCostsCents: 0, operatingCostsCents: 1300, costsCents: 1300, profitCents: -1300 },
    },
    {
      name: "expenses of the neighbouring months count nothing",
      sales: [jacketSale],
      expenses: [expense({ amountCents: 500, incurredAt: "2026-02-28" }), expense({ id: "e2", amountCents: 700, incurredAt: "2026-04-01" })],
      count: 1,
      figures: { revenueCents: 3400, saleCostsCents: 1800, operatingCostsCents: 0, costsCents: 1800, profitCents: 1600 },
    },
    {
      name: "sale and operating costs add up",
      sales: [jacketSale],
      expenses: [expense({ amountCents: 500 })],
      count: 1,
      figures: { revenueCents: 3400, saleCostsCents: 1800, operatingCostsCents: 500, costsCents: 2300, profitCents: 1100 },
    },
  ])("$name", ({ sales, expenses, count, figures }) => {
    const result = monthFigures({ articles: [jacket], sales, expenses }, "2026-03");
    const { sales: counted, ...money } = result;
    expect(counted).toHaveLength(count);
    expect(money).toEqual(figures);
  });

  it("keeps the delivered order of the month's sales", () => {
    const sales = [sale({ id: "new", soldAt: "2026-03-01" }), sale({ id: "other", soldAt: "2026-02-01" }), sale({ id: "old", soldAt: "2026-03-30" })];
    expect(monthFigures({ articles: [jacket], sales, expenses: [] }, "2026-03").sales.map((s) => s.id)).toEqual(["new", "old"]);
  });
});

describe("the breakdowns", () => {
  const articles = [
    article({ id: "v", platform: "Vinted", category: "Kleidung" }),
    article({ id: "e", platform: "eBay", category: "Technik" }),
    article({ id: "k", platform: "Kleinanzeigen", category: "" }),
    article({ id: "n", platform: "", category: "Kleidung", purchasePriceCents: 500 }),
  ];
  const at = (id: string, articleId: string, price: number) => sale({ id, articleId, salePriceCents: price });

  it.each([
    {
      name: "higher revenue first, the revenue not the profit decides",
      field: "platform" as const,
      sales: [at("1", "n", 900), at("2", "v", 800)],
      groups: [
        { key: "Ohne Angabe", revenueCents: 900, profitCents: 400, count: 1 },
        { key: "Vinted", revenueCents: 800, profitCents: 800, count: 1 },
      ],
    },
    {
      name: "equal revenues keep the order of their first sale",
      field: "platform" as const,
      sales: [at("1", "e", 500), at("2", "v", 500), at("3", "k", 500)],
      groups: [
        { key: "eBay", revenueCents: 500, profitCents: 500, count: 1 },
        { key: "Vinted", revenueCents: 500, profitCents: 500, count: 1 },
        { key: "Kleinanzeigen", revenueCents: 500, profitCents: 500, count: 1 },
      ],
    },
    {
      name: "sales of one group add up; an empty category is Ohne Angabe",
      field: "category" as const,
      sales: [at("1", "k", 100), at("2", "v", 300), at("3", "n", 300)],
      groups: [
        { key: "Kleidung", revenueCents: 600, profitCents: 100, count: 2 },
        { key: "Ohne Angabe", revenueCents: 100, profitCents: 100, count: 1 },
      ],
    },
    {
      name: "a sale whose article is gone is left out",
      field: "category" as const,
      sales: [at("1", "gone", 10_000)],
      groups: [],
    },
  ])("$name", ({ field, sales, groups }) => {
    expect(breakdown(sales, articles, field)).toEqual(groups);
  });

  it("takes the article's category as it is now", () => {
    const moved = [article({ id: "v", category: "Schuhe" })];
    expect(breakdown([at("1", "v", 100)], moved, "category").map((g) => g.key)).toEqual(["Schuhe"]);
  });
});

describe("the stock age", () => {
  const now = new Date("2026-06-30T12:00:00.000Z");
  const ago = (days: number, hours = 0) => new Date(now.getTime() - (days * 24 + hours) * 3_600_000).toISOString().replace("Z", "+00:00");

  it.each([
    { name: "created just now", createdAt: ago(0), days: 0 },
    { name: "30 days and 20 hours ago", createdAt: ago(30, 20), days: 30 },
    { name: "exactly 31 days ago", createdAt: ago(31), days: 31 },
    { name: "90 days and 23 hours ago", createdAt: ago(90, 23), days: 90 },
    { name: "exactly 91 days ago", createdAt: ago(91), days: 91 },
    { name: "with nine digits of fraction", createdAt: "2026-06-29T12:00:00.123456789+00:00", days: 0 },
    { name: "with an offset", createdAt: "2026-06-30T13:30:00+02:00", days: 0 },
    { name: "an hour in the future", createdAt: ago(0, -1), days: null },
    { name: "an unreadable time", createdAt: "gestern", days: null },
    { name: "an empty time", createdAt: "", days: null },
  ])("$name gives $days", ({ createdAt, days }) => {
    expect(ageInDays(createdAt, now)).toBe(days);
  });

  it("counts only active articles, each in one bucket", () => {
    const statuses: ArticleStatus[] = ["Im Bestand", "Online", "Pausiert", "Retourniert", "Verkauft", "Bezahlt", "Versendet", "Abgeschlossen", "Storniert", "Archiviert"];
    const articles = [
      ...statuses.map((status, i) => article({ id: `n${i}`, status, createdAt: ago(2) })),
      article({ id: "m", status: "Online", createdAt: ago(30, 20) }),
      article({ id: "o", status: "Pausiert", createdAt: ago(90, 23) }),
      article({ id: "p", status: "Retourniert", createdAt: ago(91) }),
      article({ id: "q", status: "Im Bestand", createdAt: ago(400) }),
      article({ id: "f", status: "Online", createdAt: ago(0, -5) }),
      article({ id: "x", status: "Online", createdAt: "kaputt" }),
    ];
    expect(stockAge(articles, now)).toEqual({ upTo30: 5, upTo90: 1, over90: 2 });
  });
});

describe("the word for a number of sales", () => {
  it.each([
    [0, "Verkäufe"],
    [1, "Verkauf"],
    [2, "Verkäufe"],
  ])("%i takes %s", (count, word) => {
    expect(salesWord(count)).toBe(word);
  });
});
