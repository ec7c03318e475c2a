// What the article drawer derives from one article and its sales: the active sale, the result
// shown, the next status of its way and which actions it offers. Kept free of the document so
// the cases can be tested as tables.

import type { Article, ArticleStatus, Sale } from "../types";
import { forecastProfit, realisedProfit, type Profit } from "../lib/profit";

/**
 * The usual next step from each status. Every pair is allowed by the core's transition table;
 * "Online" and "Abgeschlossen" have no single next step (a sale or nothing).
 */
export const nextStatusOf: Partial<Record<ArticleStatus, ArticleStatus>> = {
  "Im Bestand": "Online",
  Verkauft: "Bezahlt",
  Bezahlt: "Versendet",
  Versendet: "Abgeschlossen",
  Pausiert: "Online",
  Retourniert: "Online",
  Storniert: "Im Bestand",
  Archiviert: "Im Bestand",
};

/** The first sale (the data lists the newest first) that is still active, if any. */
export function activeSaleOf(sales: readonly Sale[]): Sale | undefined {
  return sales.find((s) => s.status === "active");
}

export interface DrawerResult extends Profit {
  realised: boolean;
}

/** The realised result with an active sale, else the planned one. */
export function drawerResult(article: Article, activeSale: Sale | undefined): DrawerResult {
  return activeSale
    ? { ...realisedProfit(article, activeSale), realised: true }
    : { ...forecastProfit(article), realised: false };
}

export interface DrawerActions {
  sale: boolean;
  shipment: "Versand erfassen" | "Versand bearbeiten" | null;
  next: ArticleStatus | null;
  archive: boolean;
}

/** Which actions the drawer offers for an article in its state. */
export function drawerActions(article: Article, activeSale: Sale | undefined): DrawerActions {
  const status = article.status;
  let shipment: DrawerActions["shipment"] = null;
  if (activeSale && status === "Bezahlt") shipment = "Versand erfassen";
  else if (activeSale && (status === "Versendet" || status === "Abgeschlossen")) shipment = "Versand bearbeiten";
  const next = nextStatusOf[status] ?? null;
  return {
    sale: !activeSale && status !== "Archiviert",
    shipment,
    // A paid article reaches "Versendet" only through the shipment dialog, with its data.
    next: next === "Versendet" ? null : next,
    archive: status !== "Archiviert",
  };
}

/** The eyebrow's key: the SKU, or the start of the id when there is none. */
export function articleKey(article: Article): string {
  return article.sku !== "" ? article.sku : article.id.slice(0, 8);
}
