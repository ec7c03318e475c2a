// The two profit formulas: the planned result of an article, and the result of an article
// with its active sale. All amounts are integer cents.

import type { Article, Sale } from "../types";

export interface Profit {
  incomeCents: number;
  expensesCents: number;
  profitCents: number;
}

function articleCosts(a: Article): number {
  return a.purchasePriceCents + a.purchaseShippingCents + a.preparationCents + a.packagingCents;
}

/** Planned price against every cost of the article. */
export function forecastProfit(article: Article): Profit {
  const incomeCents = article.askingPriceCents;
  const expensesCents = articleCosts(article) + article.otherCostsCents;
  return { incomeCents, expensesCents, profitCents: incomeCents - expensesCents };
}

/** Sale price plus the buyer's shipping against the article's and the sale's costs. */
export function realisedProfit(article: Article, sale: Sale): Profit {
  const incomeCents = sale.salePriceCents + sale.buyerShippingCents;
  const expensesCents =
    articleCosts(article) +
    sale.platformFeesCents +
    sale.ownShippingCents +
    article.otherCostsCents +
    sale.otherCostsCents;
  return { incomeCents, expensesCents, profitCents: incomeCents - expensesCents };
}
