// The overview's figures: which sales and expenses make a month's result, what counts as tied-up
// capital and as each status, the six months of the chart and their bar heights.
import { describe, expect, it } from "vitest";
import type { ArticleStatus } from "../../types";
import { monthsEndingWith, shortMonthName } from "../figures/months";
import {
  barHeights,
  hasRecordedResults,
  investedCapital,
  monthResult,
  nextSteps,
  recentChanges,
  sixMonthSeries,
  statusCounts,
} from "../figures/overviewFigures";
import { article, data, draft, expense, historyEvent, sale, task } from "../../tests/fixtures";

// Article costs 1200 in all; the sale brings 3400 and costs 600 more, so it yields 1600.
const jacket = article({
  id: "a1",
  purchasePriceCents: 1000,
  purchaseShippingCents: 100,
  preparationCents: 50,
  packagingCents: 20,
  otherCostsCents: 30,
  askingPriceCents: 99_999,
});
const jacketSale = sale({
  articleId: "a1",
  soldAt: "2026-03-31",
  salePriceCents: 3000,
  buyerShippingCents: 400,
  platformFeesCents: 200,
  ownShippingCents: 300,
  otherCostsCents: 100,
});

describe("the result of a month", () => {
  it.each([
    { name: "an active sale of the month counts its realised profit", sales: [jacketSale], expenses: [], cents: 1600 },
    { name: "a cancelled sale counts nothing", sales: [{ ...jacketSale, status: "cancelled" as const }], expenses: [], cents: 0 },
    { name: "a returned sale counts nothing", sales: [{ ...jacketSale, status: "returned" as const }], expenses: [], cents: 0 },
    { name: "a sale of the month before counts nothing", sales: [{ ...jacketSale, soldAt: "2026-02-28" }], expenses: [], cents: 0 },
    { name: "a sale of the month after counts nothing", sales: [{ ...jacketSale, soldAt: "2026-04-01" }], expenses: [], cents: 0 },
    { name: "a sale whose article is gone adds 0", sales: [{ ...jacketSale, articleId: "gone" }], expenses: [], cents: 0 },
    { name: "an expense of the month lowers it", sales: [jacketSale], expenses: [expense({ amountCents: 500, incurredAt: "2026-03-01" })], cents: 1100 },
    { name: "expenses alone make it negative", sales: [], expenses: [expense({ amountCents: 500 }), expense({ id: "e2", amountCents: 250 })], cents: -750 },
    { name: "an expense of another month counts nothing", sales: [jacketSale], expenses: [expense({ amountCents: 500, incurredAt: "2026-04-01" })], cents: 1600 },
    { name: "a loss-making sale makes it negative", sales: [{ ...jacketSale, salePriceCents: 100, buyerShippingCents: 0 }], expenses: [], cents: 100 - 1800 },
  ])("$name", ({ sales, expenses, cents }) => {
    expect(monthResult({ articles: [jacket], sales, expenses }, "2026-03")).toBe(cents);
  });
});

describe("tied-up capital and status counts", () => {
  const costs = { purchasePriceCents: 1000, purchaseShippingCents: 100, preparationCents: 50, packagingCents: 20, otherCostsCents: 30, askingPriceCents: 5000 };
  it.each<[ArticleStatus, number, { online: number; stock: number; sold: number }]>([
    ["Im Bestand", 1200, { online: 0, stock: 1, sold: 0 }],
    ["Online", 1200, { online: 1, stock: 0, sold: 0 }],
    ["Pausiert", 1200, { online: 0, stock: 0, sold: 0 }],
    ["Retourniert", 1200, { online: 0, stock: 0, sold: 0 }],
    ["Verkauft", 0, { online: 0, stock: 0, sold: 1 }],
    ["Bezahlt", 0, { online: 0, stock: 0, sold: 1 }],
    ["Versendet", 0, { online: 0, stock: 0, sold: 1 }],
    ["Abgeschlossen", 0, { online: 0, stock: 0, sold: 1 }],
    ["Storniert", 0, { online: 0, stock: 0, sold: 0 }],
    ["Archiviert", 0, { online: 0, stock: 0, sold: 0 }],
  ])("an article in status %s ties up %i cents and counts as %o", (status, capital, counts) => {
    const articles = [article({ ...costs, status })];
    expect(investedCapital(articles)).toBe(capital);
    expect(statusCounts(articles)).toEqual(counts);
  });

  it("adds up every article in stock", () => {
    const articles = [
      article({ id: "a", status: "Online", purchasePriceCents: 2800 }),
      article({ id: "b", status: "Im Bestand", purchasePriceCents: 6100 }),
      article({ id: "c", status: "Abgeschlossen", purchasePriceCents: 900 }),
    ];
    expect(investedCapital(articles)).toBe(8900);
  });
});

describe("next steps", () => {
  it("counts articles waiting for a listing, paid ones, open tasks and drafts", () => {
    const steps = nextSteps(
      data({
        articles: [
          article({ id: "a", status: "Im Bestand" }),
          article({ id: "b", status: "Im Bestand" }),
          article({ id: "c", status: "Bezahlt" }),
          article({ id: "d", status: "Online" }),
        ],
        tasks: [task({ id: "t1" }), task({ id: "t2", completedAt: "2026-03-01T10:00:00+00:00" }), task({ id: "t3" })],
        drafts: [draft()],
      }),
    );
    expect(steps).toEqual({ waiting: 2, paid: 1, openTasks: 2, drafts: 1 });
  });
});

describe("the six months of the chart", () => {
  it.each([
    ["2026-03", ["2025-10", "2025-11", "2025-12", "2026-01", "2026-02", "2026-03"]],
    ["2026-01", ["2025-08", "2025-09", "2025-10", "2025-11", "2025-12", "2026-01"]],
    ["2026-06", ["2026-01", "2026-02", "2026-03", "2026-04", "2026-05", "2026-06"]],
    ["2026-12", ["2026-07", "2026-08", "2026-09", "2026-10", "2026-11", "2026-12"]],
  ])("ending with %s run over %o", (key, keys) => {
    expect(monthsEndingWith(key, 6)).toEqual(keys);
  });

  it.each([
    ["2025-08", "Aug"],
    ["2025-12", "Dez"],
    ["2026-01", "Jan"],
    ["2026-03", "Mär"],
    ["2026-09", "Sep"],
  ])("label the month %s as %s", (key, label) => {
    expect(shortMonthName(key)).toBe(label);
  });

  it("carry each month's own result across the turn of the year", () => {
    const series = sixMonthSeries(
      {
        articles: [jacket],
        sales: [{ ...jacketSale, soldAt: "2025-11-30" }, { ...jacketSale, id: "s2", soldAt: "2025-07-31" }],
        expenses: [expense({ amountCents: 300, incurredAt: "2026-01-01" })],
      },
      "2026-01",
    );
    expect(series).toEqual([
      { key: "2025-08", cents: 0 },
      { key: "2025-09", cents: 0 },
      { key: "2025-10", cents: 0 },
      { key: "2025-11", cents: 1600 },
      { key: "2025-12", cents: 0 },
      { key: "2026-01", cents: -300 },
    ]);
  });

  it.each([
    { name: "nothing recorded", sales: [], expenses: [], shown: false },
    { name: "only a cancelled and a returned sale", sales: [{ ...jacketSale, status: "cancelled" as const }, { ...jacketSale, id: "s2", status: "returned" as const }], expenses: [], shown: false },
    { name: "an expense long before the six months", sales: [], expenses: [expense({ incurredAt: "2020-01-01" })], shown: true },
    { name: "an active sale of any month", sales: [{ ...jacketSale, soldAt: "2019-05-05" }], expenses: [], shown: true },
  ])("the chart is shown with $name: $shown", ({ sales, expenses, shown }) => {
    expect(hasRecordedResults({ sales, expenses })).toBe(shown);
  });

  it.each([
    { name: "six zeros show six 4 % stubs", values: [0, 0, 0, 0, 0, 0], heights: [4, 4, 4, 4, 4, 4] },
    { name: "the only value fills the track", values: [0, 0, 5000, 0, 0, 0], heights: [4, 4, 100, 4, 4, 4] },
    { name: "the largest loss sets the scale like a profit", values: [-2000, 1000, 0, 0, 0, 500], heights: [100, 50, 4, 4, 4, 25] },
    { name: "a tiny value is still a 4 % stub", values: [1000, 1, 0, 0, 0, 0], heights: [100, 4, 4, 4, 4, 4] },
    { name: "one cent is the whole scale", values: [1, 0, 0, 0, 0, 0], heights: [100, 4, 4, 4, 4, 4] },
  ])("$name", ({ values, heights }) => {
    expect(barHeights(values)).toEqual(heights);
  });
});

describe("the latest changes", () => {
  it("lists the first five entries with their article's name, or Artikel when it is gone", () => {
    const history = Array.from({ length: 7 }, (_, i) => historyEvent({ id: `h${i}`, articleId: i === 1 ? "gone" : "a1" }));
    const rows = recentChanges({ articles: [jacket], history });
    expect(rows.map((r) => r.event.id)).toEqual(["h0", "h1", "h2", "h3", "h4"]);
    expect(rows.map((r) => r.name)).toEqual(["Jacke", "Artikel", "Jacke", "Jacke", "Jacke"]);
    expect(rows[1].article).toBeUndefined();
    expect(rows[0].article).toBe(jacket);
  });
});
