// Money texts from integer cents and back. Written by hand rather than through the engine's
// locale data so that every web view prints the same characters ("1.234,56\u00a0€").

import { z } from "zod";

const NBSP = "\u00a0";

export const MONEY_INPUT_MESSAGE = "Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben.";
export const MONEY_INVALID_MESSAGE = "Ungültiger Betrag.";
export const MONEY_FIELD_MESSAGE = "Betrag mit höchstens zwei Nachkommastellen eingeben.";
export const MAX_CENTS = 100_000_000_000;

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

function splitCents(cents: number): { sign: string; whole: string; fraction: string } {
  const rounded = Math.round(cents);
  const abs = Math.abs(rounded);
  return {
    sign: rounded < 0 ? "-" : "",
    whole: String(Math.floor(abs / 100)),
    fraction: String(abs % 100).padStart(2, "0"),
  };
}

/** German euro text: "1.234,56 €" with a no-break space; negatives start with a hyphen-minus. */
export function formatMoney(cents: number): string {
  const { sign, whole, fraction } = splitCents(cents);
  return `${sign}${groupThousands(whole)},${fraction}${NBSP}€`;
}

/** Text for an input field: two decimals after a comma, no grouping, no sign ("1234,56"). */
export function centsToInput(cents: number): string {
  const { sign, whole, fraction } = splitCents(cents);
  return `${sign}${whole},${fraction}`;
}

export type MoneyParse = { ok: true; cents: number } | { ok: false; error: string };

/** Cents of a typed amount; blanks and "€" are ignored, the first "," counts as the decimal point. */
export function parseMoney(text: string): MoneyParse {
  const cleaned = text.trim().replace(/\s/g, "").replace(/€/g, "").replace(",", ".");
  if (!/^\d+(\.\d{1,2})?$/.test(cleaned)) return { ok: false, error: MONEY_INPUT_MESSAGE };
  const [whole, decimals = ""] = cleaned.split(".");
  const cents = Number(whole) * 100 + Number(decimals.padEnd(2, "0"));
  if (!Number.isSafeInteger(cents) || cents < 0) return { ok: false, error: MONEY_INVALID_MESSAGE };
  return { ok: true, cents };
}

/** Check of a money text field of the article and sale forms; the passing text goes to parseMoney. */
export const moneyFieldRule = z
  .string()
  .refine((text) => /^\d+([.,]\d{1,2})?$/.test(text.trim()), { message: MONEY_FIELD_MESSAGE });

/** An amount in cents as the core accepts it: a safe integer from 0 to 100,000,000,000. */
export const centsRule = z
  .number()
  .refine((cents) => Number.isSafeInteger(cents) && cents >= 0 && cents <= MAX_CENTS);
