// The records the page reads from the core and sends to it, as their JSON forms.
// Amounts are integer cents, dates "YYYY-MM-DD" texts, times RFC 3339 UTC texts.

export type ArticleStatus =
  | "Im Bestand"
  | "Online"
  | "Verkauft"
  | "Bezahlt"
  | "Versendet"
  | "Abgeschlossen"
  | "Pausiert"
  | "Storniert"
  | "Retourniert"
  | "Archiviert";

export type SaleStatus = "active" | "cancelled" | "returned";
export type HistoryKind =
  | "Erfasst"
  | "Bearbeitet"
  | "Status"
  | "Verkauft"
  | "Storniert"
  | "Retourniert"
  | "Versendet"
  | "Versanddaten";
export type UsageType = "Gelegentlich" | "Regelmäßig";
export type ExpenseCategory = "Material" | "Fahrt" | "Software" | "Lager" | "Sonstiges";
export type ExportKind = "json" | "csv" | "expenses";

export interface ArticleInput {
  name: string;
  category: string;
  platform: string;
  sourceUrl: string;
  sku: string;
  notes: string;
  status: ArticleStatus;
  purchasedAt: string;
  listedAt: string;
  askingPriceCents: number;
  purchasePriceCents: number;
  purchaseShippingCents: number;
  preparationCents: number;
  packagingCents: number;
  otherCostsCents: number;
}

export interface Article extends ArticleInput {
  id: string;
  createdAt: string;
  updatedAt: string;
  example: boolean;
}

export interface SaleInput {
  articleId: string;
  soldAt: string;
  salePriceCents: number;
  buyerShippingCents: number;
  platformFeesCents: number;
  ownShippingCents: number;
  otherCostsCents: number;
  note: string;
}

export interface Sale extends SaleInput {
  id: string;
  status: SaleStatus;
  createdAt: string;
  shippingCarrier: string;
  trackingNumber: string;
  shippedAt: string;
}

export interface HistoryEvent {
  id: string;
  articleId: string;
  kind: HistoryKind;
  detail: string;
  occurredAt: string;
}

export interface ExpenseInput {
  title: string;
  category: ExpenseCategory;
  amountCents: number;
  incurredAt: string;
  note: string;
}

export interface Expense extends ExpenseInput {
  id: string;
  createdAt: string;
}

export interface TaskInput {
  title: string;
  articleId: string;
  dueAt: string;
  note: string;
}

export interface Task extends TaskInput {
  id: string;
  completedAt: string;
  createdAt: string;
}

export interface SavedView {
  id: string;
  name: string;
  query: string;
  status: string;
  platform: string;
  category: string;
  period: string;
  sort: string;
}

export interface Settings {
  onboarded: boolean;
  usageType: UsageType;
  platforms: string[];
  dashboardModules: string[];
  backupFolder: string;
  lastUpdateCheck: string;
  savedViews: SavedView[];
}

export interface SettingsPatch {
  onboarded: boolean;
  usageType: UsageType;
  platforms: string[];
  dashboardModules: string[];
  backupFolder: string;
}

export interface Draft {
  id: string;
  title: string;
  priceCents: number;
  link: string;
  platform: string;
  note: string;
  receivedAt: string;
}

export interface ImportPreview {
  articles: number;
  sales: number;
  history: number;
  expenses: number;
  tasks: number;
  exportedAt: string;
}

export interface LoadDataResult {
  articles: Article[];
  sales: Sale[];
  history: HistoryEvent[];
  expenses: Expense[];
  tasks: Task[];
  settings: Settings;
  drafts: Draft[];
}
