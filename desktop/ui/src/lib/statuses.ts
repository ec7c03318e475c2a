// The fixed lists of the page: article statuses in their listing order, the status sets that
// the figures count, the platforms offered and the expense categories.

import type { ArticleStatus, ExpenseCategory } from "../types";

export const articleStatuses: readonly ArticleStatus[] = [
  "Im Bestand",
  "Online",
  "Verkauft",
  "Bezahlt",
  "Versendet",
  "Abgeschlossen",
  "Pausiert",
  "Storniert",
  "Retourniert",
  "Archiviert",
];

/** Articles that count as stock: tied-up capital, stock age and "aktiv". */
export const activeStatuses: readonly ArticleStatus[] = ["Im Bestand", "Online", "Pausiert", "Retourniert"];

export const soldStatuses: readonly ArticleStatus[] = ["Verkauft", "Bezahlt", "Versendet", "Abgeschlossen"];

export function isActiveStatus(status: string): boolean {
  return (activeStatuses as readonly string[]).includes(status);
}

export const platformChoices: readonly string[] = [
  "Vinted",
  "eBay",
  "Kleinanzeigen",
  "Amazon",
  "Flohmarkt",
  "Andere",
];

export const expenseCategories: readonly ExpenseCategory[] = [
  "Material",
  "Fahrt",
  "Software",
  "Lager",
  "Sonstiges",
];
