// The planned and the realised result of an article, and the status sets the figures rely on.
import { describe, expect, it } from "vitest";
import { forecastProfit, realisedProfit } from "../profit";
import { activeStatuses, articleStatuses, isActiveStatus, platformChoices, soldStatuses } from "../statuses";
import { article, sale } from "../../tests/fixtures";

const costly = article({
  askingPriceCents: 5000,
  purchasePriceCents: 1200,
  purchaseShippingCents: 300,
  preparationCents: 150,
  packagingCents: 50,
  otherCostsCents: 25,
});

describe("forecastProfit", () => {
  it.each([
    ["every cost counts once", costly, { incomeCents: 5000, expensesCents: 1725, profitCents: 3275 }],
    ["a loss stays negative", article({ askingPriceCents: 100, purchasePriceCents: 900 }), { incomeCents: 100, expensesCents: 900, profitCents: -800 }],
    ["nothing gives zero", article({}), { incomeCents: 0, expensesCents: 0, profitCents: 0 }],
  ])("%s", (_name, a, expected) => {
    expect(forecastProfit(a)).toEqual(expected);
  });
});

describe("realisedProfit", () => {
  it.each([
    [
      "the sale's price replaces the asking price and both cost lists count",
      costly,
      sale({ salePriceCents: 4500, buyerShippingCents: 499, platformFeesCents: 230, ownShippingCents: 499, otherCostsCents: 10 }),
      { incomeCents: 4999, expensesCents: 1725 + 230 + 499 + 10, profitCents: 4999 - 2464 },
    ],
    [
      "a sale below cost is a loss",
      article({ purchasePriceCents: 2000 }),
      sale({ salePriceCents: 1500, platformFeesCents: 100 }),
      { incomeCents: 1500, expensesCents: 2100, profitCents: -600 },
    ],
  ])("%s", (_name, a, s, expected) => {
    expect(realisedProfit(a, s)).toEqual(expected);
  });
});

describe("status sets", () => {
  it("splits the statuses into stock, sold and the rest without overlap", () => {
    expect(activeStatuses).toEqual(["Im Bestand", "Online", "Pausiert", "Retourniert"]);
    expect(soldStatuses).toEqual(["Verkauft", "Bezahlt", "Versendet", "Abgeschlossen"]);
    expect(activeStatuses.filter((s) => soldStatuses.includes(s))).toEqual([]);
    expect([...activeStatuses, ...soldStatuses].every((s) => articleStatuses.includes(s))).toBe(true);
    expect(isActiveStatus("Retourniert")).toBe(true);
    expect(isActiveStatus("Storniert")).toBe(false);
  });

  it("offers the platforms in their fixed order", () => {
    expect(platformChoices).toEqual(["Vinted", "eBay", "Kleinanzeigen", "Amazon", "Flohmarkt", "Andere"]);
  });
});
