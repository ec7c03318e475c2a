// The sale form's fields, their rules and the conversion of the checked texts into the SaleInput
// the core records. Kept apart from the dialog so the rules and the cents can be tested as tables.

import { z } from "zod";
import type { Article, SaleInput } from "../types";
import { centsToInput, moneyFieldRule, parseMoney } from "../lib/money";
import { todayLocal } from "../lib/dates";
import { dateRule } from "../lib/dateRule";
import { fitsBytes, tooLongMessage } from "../lib/textLimits";

export const SALE_DATE_MESSAGE = "Datum fehlt.";
export const SALE_DATE_INVALID = "Bitte ein gültiges Datum eingeben.";
export const SALE_NOTE_LIMIT = 1000;

/** The five amounts in the order the form shows them, with their labels and SaleInput members. */
export const saleMoneyFields = [
  { name: "salePrice", label: "Verkaufspreis", member: "salePriceCents" },
  { name: "buyerShipping", label: "Käufer-Versandanteil", member: "buyerShippingCents" },
  { name: "platformFees", label: "Plattformgebühren", member: "platformFeesCents" },
  { name: "ownShipping", label: "Eigener Versand", member: "ownShippingCents" },
  { name: "otherCosts", label: "Sonstige Verkaufskosten", member: "otherCostsCents" },
] as const;

export type SaleMoneyField = (typeof saleMoneyFields)[number]["name"];

// The date is required and must be a calendar date: an empty field is missing, a typed day that
// does not exist (30.02.2025, reaching the rules as no date) or a year beyond 9999 is not valid.
// The note is sent as typed and measured as the core measures it, in bytes of UTF-8.
export const saleFormSchema = z.object({
  soldAt: dateRule({ invalid: SALE_DATE_INVALID, missing: SALE_DATE_MESSAGE }),
  salePrice: moneyFieldRule,
  buyerShipping: moneyFieldRule,
  platformFees: moneyFieldRule,
  ownShipping: moneyFieldRule,
  otherCosts: moneyFieldRule,
  note: z.string().refine((text) => fitsBytes(text, SALE_NOTE_LIMIT), { message: tooLongMessage("Notiz", SALE_NOTE_LIMIT) }),
});

export type SaleFormValues = z.infer<typeof saleFormSchema>;

/**
 * The fields as the form opens: today's local date (the day the overview counts this month's
 * expenses by), the planned price, zero costs, no note.
 */
export function saleFormDefaults(article: Article, now: Date = new Date()): SaleFormValues {
  return {
    soldAt: todayLocal(now),
    salePrice: centsToInput(article.askingPriceCents),
    buyerShipping: "0,00",
    platformFees: "0,00",
    ownShipping: "0,00",
    otherCosts: "0,00",
    note: "",
  };
}

export type SaleInputResult =
  | { ok: true; input: SaleInput }
  | { ok: false; field: SaleMoneyField; error: string };

/**
 * The SaleInput of values that passed the schema. A text the field rule lets through can still
 * be too large for a safe integer; parseMoney's message is then handed back for that field and
 * nothing is sent. Amounts above the core's limit are left for the core to refuse.
 */
export function toSaleInput(articleId: string, values: SaleFormValues): SaleInputResult {
  const cents = {} as Record<(typeof saleMoneyFields)[number]["member"], number>;
  for (const { name, member } of saleMoneyFields) {
    const parsed = parseMoney(values[name]);
    if (!parsed.ok) return { ok: false, field: name, error: parsed.error };
    cents[member] = parsed.cents;
  }
  return {
    ok: true,
    input: {
      articleId,
      soldAt: values.soldAt,
      salePriceCents: cents.salePriceCents,
      buyerShippingCents: cents.buyerShippingCents,
      platformFeesCents: cents.platformFeesCents,
      ownShippingCents: cents.ownShippingCents,
      otherCostsCents: cents.otherCostsCents,
      note: values.note,
    },
  };
}
