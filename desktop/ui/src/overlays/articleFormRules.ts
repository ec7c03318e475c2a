// The article form's data without the form: initial field texts, the field rules that show
// messages, the input built from the fields, and the second check of that input against the
// same limits the core enforces. Kept apart from the component so the tables of cases can test
// them without a document.

import { z } from "zod";
import type { Article, ArticleInput, ArticleStatus } from "../types";
import { centsToInput, centsRule, moneyFieldRule, parseMoney } from "../lib/money";
import { articleStatuses, platformChoices } from "../lib/statuses";
import { withStoredOption } from "../lib/options";
import { dateRule } from "../lib/dateRule";
import { fitsBytes, tooLongMessage } from "../lib/textLimits";

export const NAME_MISSING = "Name fehlt.";
export const NAME_TOO_LONG = tooLongMessage("Name", 160);
export const LINK_INVALID = "Bitte eine gültige Webadresse eingeben.";
export const DATE_INVALID = "Bitte ein gültiges Datum eingeben.";
export const INPUT_REFUSED = "Bitte Eingaben prüfen.";
export const NEW_ARTICLE_STATUS: ArticleStatus = "Im Bestand";

export const moneyFields = [
  "askingPrice",
  "purchasePrice",
  "purchaseShipping",
  "preparation",
  "packaging",
  "otherCosts",
] as const;
export type MoneyField = (typeof moneyFields)[number];

/** Which cents member of the input each money field fills. */
export const centsMember: Record<MoneyField, keyof ArticleInput> = {
  askingPrice: "askingPriceCents",
  purchasePrice: "purchasePriceCents",
  purchaseShipping: "purchaseShippingCents",
  preparation: "preparationCents",
  packaging: "packagingCents",
  otherCosts: "otherCostsCents",
};

export interface ArticleFormValues {
  name: string;
  category: string;
  platform: string;
  sku: string;
  sourceUrl: string;
  purchasedAt: string;
  listedAt: string;
  askingPrice: string;
  purchasePrice: string;
  purchaseShipping: string;
  preparation: string;
  packaging: string;
  otherCosts: string;
  notes: string;
}

/** The fields in the order they stand in the form; the focus goes to the first that fails. */
export const fieldOrder: readonly (keyof ArticleFormValues)[] = [
  "name",
  "category",
  "platform",
  "sku",
  "sourceUrl",
  "purchasedAt",
  "listedAt",
  ...moneyFields,
  "notes",
];

// The core's limits in bytes of UTF-8, each free text measured as it is sent (trimmed, the link as entered).
export const articleByteLimits = { name: 160, category: 80, platform: 80, sku: 80, notes: 4000, sourceUrl: 2000 } as const;

/** An http or https address the engine can read; the scheme's case is the engine's, not ours. */
export function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:";
  } catch {
    return false;
  }
}

/** The field texts a form starts from: the stored article, or an empty article. */
export function initialValues(article?: Article): ArticleFormValues {
  const money = (cents: number | undefined) => centsToInput(cents ?? 0);
  return {
    name: article?.name ?? "",
    category: article?.category ?? "",
    platform: article?.platform ?? "",
    sku: article?.sku ?? "",
    sourceUrl: article?.sourceUrl ?? "",
    purchasedAt: article?.purchasedAt ?? "",
    listedAt: article?.listedAt ?? "",
    askingPrice: money(article?.askingPriceCents),
    purchasePrice: money(article?.purchasePriceCents),
    purchaseShipping: money(article?.purchaseShippingCents),
    preparation: money(article?.preparationCents),
    packaging: money(article?.packagingCents),
    otherCosts: money(article?.otherCostsCents),
    notes: article?.notes ?? "",
  };
}

/**
 * The options of the platform select: the settings' platforms, then the fixed list, each text
 * once at its first place. A stored platform found in neither is kept as a last option, so that
 * editing such an article neither hides nor silently drops it.
 */
export function platformOptions(settingsPlatforms: readonly string[], current = ""): string[] {
  const options: string[] = [];
  for (const p of [...settingsPlatforms, ...platformChoices]) {
    if (p !== "" && !options.includes(p)) options.push(p);
  }
  // The empty platform has its own first option, "Keine Plattform".
  return current === "" ? options : withStoredOption(options, current);
}

// Both dates are optional; a date that is given must be a calendar date, also one stored
// before the page checked it (it shows its message until it is corrected or cleared).
const optionalDate = dateRule({ invalid: DATE_INVALID });

const atMost = (limit: number, message: string) =>
  z.string().refine((text) => fitsBytes(text.trim(), limit), { message });

// A money text passes the field rule, then must convert; an amount beyond the page's exact
// integers fails here with the conversion's own message.
const moneyText = moneyFieldRule.superRefine((text, ctx) => {
  if (!moneyFieldRule.safeParse(text).success) return; // its own message is already there
  const parsed = parseMoney(text);
  if (!parsed.ok) ctx.addIssue({ code: "custom", message: parsed.error });
});

/**
 * The rules applied when the user submits. The free texts are measured trimmed, as they will be
 * sent, in the core's bytes; each that fails shows its message under its field.
 */
export const articleFormSchema = z.object({
  name: z
    .string()
    .refine((text) => text.trim() !== "", { message: NAME_MISSING })
    .refine((text) => fitsBytes(text.trim(), articleByteLimits.name), { message: NAME_TOO_LONG }),
  category: atMost(articleByteLimits.category, tooLongMessage("Kategorie", articleByteLimits.category)),
  platform: atMost(articleByteLimits.platform, tooLongMessage("Plattform", articleByteLimits.platform)),
  sku: atMost(articleByteLimits.sku, tooLongMessage("SKU", articleByteLimits.sku)),
  sourceUrl: z
    .string()
    .refine((text) => text === "" || isWebAddress(text), { message: LINK_INVALID })
    .refine((text) => fitsBytes(text, articleByteLimits.sourceUrl), { message: tooLongMessage("Link", articleByteLimits.sourceUrl) }),
  purchasedAt: optionalDate,
  listedAt: optionalDate,
  askingPrice: moneyText,
  purchasePrice: moneyText,
  purchaseShipping: moneyText,
  preparation: moneyText,
  packaging: moneyText,
  otherCosts: moneyText,
  notes: atMost(articleByteLimits.notes, tooLongMessage("Notizen", articleByteLimits.notes, true)),
});

/** The input as the fields give it, before the second check; the amounts must already pass. */
export function buildInput(values: ArticleFormValues, status: ArticleStatus): ArticleInput {
  const cents = (field: MoneyField) => {
    const parsed = parseMoney(values[field]);
    return parsed.ok ? parsed.cents : Number.NaN;
  };
  return {
    name: values.name,
    category: values.category,
    platform: values.platform,
    sourceUrl: values.sourceUrl,
    sku: values.sku,
    notes: values.notes,
    status,
    purchasedAt: values.purchasedAt,
    listedAt: values.listedAt,
    askingPriceCents: cents("askingPrice"),
    purchasePriceCents: cents("purchasePrice"),
    purchaseShippingCents: cents("purchaseShipping"),
    preparationCents: cents("preparation"),
    packagingCents: cents("packaging"),
    otherCostsCents: cents("otherCosts"),
  };
}

const trimmedAtMost = (limit: number) =>
  z
    .string()
    .trim()
    .refine((text) => fitsBytes(text, limit));

/** The article rules of the page, the same limits as the core's; trims the free texts. */
export const articleInputRule = z.object({
  name: z
    .string()
    .trim()
    .refine((text) => text !== "" && fitsBytes(text, articleByteLimits.name)),
  category: trimmedAtMost(articleByteLimits.category),
  platform: trimmedAtMost(articleByteLimits.platform),
  sourceUrl: z.string().refine((text) => (text === "" || isWebAddress(text)) && fitsBytes(text, articleByteLimits.sourceUrl)),
  sku: trimmedAtMost(articleByteLimits.sku),
  notes: trimmedAtMost(articleByteLimits.notes),
  status: z.enum(articleStatuses as [ArticleStatus, ...ArticleStatus[]]),
  purchasedAt: z.string(),
  listedAt: z.string(),
  askingPriceCents: centsRule,
  purchasePriceCents: centsRule,
  purchaseShippingCents: centsRule,
  preparationCents: centsRule,
  packagingCents: centsRule,
  otherCostsCents: centsRule,
});

/** The input to send, with its texts trimmed, or null when the second check refuses it. */
export function checkInput(input: ArticleInput): ArticleInput | null {
  const result = articleInputRule.safeParse(input);
  return result.success ? result.data : null;
}
