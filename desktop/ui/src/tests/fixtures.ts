// Small records for the page's unit tests (figures, screens, overlays): every member filled with
// a neutral value, the ones a case cares about given.
import type { Article, Draft, Expense, HistoryEvent, LoadDataResult, Sale, Task } from "../types";

export function article(fields: Partial<Article> = {}): Article {
  return {
    id: "a1",
    name: "Jacke",
    category: "Kleidung",
    platform: "Vinted",
    sourceUrl: "",
    sku: "",
    notes: "",
    status: "Online",
    purchasedAt: "",
    listedAt: "",
    askingPriceCents: 0,
    purchasePriceCents: 0,
    purchaseShippingCents: 0,
    preparationCents: 0,
    packagingCents: 0,
    otherCostsCents: 0,
    createdAt: "2026-01-01T10:00:00+00:00",
    updatedAt: "2026-01-01T10:00:00+00:00",
    example: false,
    ...fields,
  };
}

/** A plain stock article named after its id, as the list and bulk tests line them up. */
export function stockArticle(id: string, fields: Partial<Article> = {}): Article {
  return article({
    id,
    name: id,
    category: "",
    platform: "",
    status: "Im Bestand",
    createdAt: "2026-03-01T10:00:00+00:00",
    updatedAt: "2026-03-01T10:00:00+00:00",
    ...fields,
  });
}

export function sale(fields: Partial<Sale> = {}): Sale {
  return {
    id: "s1",
    articleId: "a1",
    soldAt: "2026-03-10",
    salePriceCents: 0,
    buyerShippingCents: 0,
    platformFeesCents: 0,
    ownShippingCents: 0,
    otherCostsCents: 0,
    note: "",
    status: "active",
    createdAt: "2026-03-10T10:00:00+00:00",
    shippingCarrier: "",
    trackingNumber: "",
    shippedAt: "",
    ...fields,
  };
}

export function expense(fields: Partial<Expense> = {}): Expense {
  return {
    id: "e1",
    title: "Kartons",
    category: "Material",
    amountCents: 0,
    incurredAt: "2026-03-05",
    note: "",
    createdAt: "2026-03-05T10:00:00+00:00",
    ...fields,
  };
}

export function task(fields: Partial<Task> = {}): Task {
  return { id: "t1", title: "Paket", articleId: "", dueAt: "", note: "", completedAt: "", createdAt: "", ...fields };
}

export function draft(fields: Partial<Draft> = {}): Draft {
  return { id: "d1", title: "Vase", priceCents: 0, link: "", platform: "", note: "", receivedAt: "", ...fields };
}

export function historyEvent(fields: Partial<HistoryEvent> = {}): HistoryEvent {
  return { id: "h1", articleId: "a1", kind: "Erfasst", detail: "Artikel angelegt", occurredAt: "2026-03-01T10:00:00+00:00", ...fields };
}

export function data(fields: Partial<LoadDataResult> = {}): LoadDataResult {
  return {
    articles: [],
    sales: [],
    history: [],
    expenses: [],
    tasks: [],
    settings: {
      onboarded: true,
      usageType: "Gelegentlich",
      platforms: ["Vinted"],
      dashboardModules: ["Gewinn", "Bestand", "Monatsansicht"],
      backupFolder: "",
      lastUpdateCheck: "",
      savedViews: [],
    },
    drafts: [],
    ...fields,
  };
}
