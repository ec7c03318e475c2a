// The sale and shipment forms' rules and conversions: which texts pass, which message each
// failing field gets, the cents sent to the core, and the proposed dates on both sides of midnight.
import { describe, expect, it } from "vitest";
import type { Article, Sale } from "../../types";
import { saleFormDefaults, saleFormSchema, toSaleInput, type SaleFormValues } from "../saleFormModel";
import { shipmentFormDefaults, shipmentFormSchema, toShipmentArgs } from "../shipmentFormModel";
import { UNREADABLE_DATE } from "../../lib/dateInputs";

const MONEY = "Betrag mit höchstens zwei Nachkommastellen eingeben.";
const DATE = "Bitte ein gültiges Datum eingeben.";

const article = { id: "a1", name: "Wollmantel marine", askingPriceCents: 7900 } as Article;

const valid: SaleFormValues = {
  soldAt: "2026-03-15",
  salePrice: "79,00",
  buyerShipping: "0,00",
  platformFees: "0,00",
  ownShipping: "0,00",
  otherCosts: "0,00",
  note: "",
};

function messages(values: SaleFormValues): Record<string, string> {
  const result = saleFormSchema.safeParse(values);
  if (result.success) return {};
  return Object.fromEntries(result.error.issues.map((issue) => [String(issue.path[0]), issue.message]));
}

describe("sale form rules", () => {
  it.each<[string, Partial<SaleFormValues>, Record<string, string>]>([
    ["the proposed values", {}, {}],
    ["an empty date", { soldAt: "" }, { soldAt: "Datum fehlt." }],
    ["a date of one blank", { soldAt: " " }, { soldAt: DATE }],
    ["a typed day the browser could not read", { soldAt: UNREADABLE_DATE }, { soldAt: DATE }],
    ["a five-digit year", { soldAt: "20255-01-15" }, { soldAt: DATE }],
    ["31 February", { soldAt: "2025-02-31" }, { soldAt: DATE }],
    ["a leap day", { soldAt: "2024-02-29" }, {}],
    ["three decimals in the platform fees", { platformFees: "1,234" }, { platformFees: MONEY }],
    ["a point as decimal mark", { salePrice: "12.5" }, {}],
    ["blanks around an amount", { ownShipping: " 4,99 " }, {}],
    ["a euro sign", { salePrice: "12 €" }, { salePrice: MONEY }],
    ["a thousands separator", { salePrice: "1.234,50" }, { salePrice: MONEY }],
    ["a comma without decimals", { buyerShipping: "12," }, { buyerShipping: MONEY }],
    ["a negative amount", { otherCosts: "-1" }, { otherCosts: MONEY }],
    ["an empty amount", { salePrice: "" }, { salePrice: MONEY }],
    ["two failing fields", { soldAt: "", otherCosts: "x" }, { soldAt: "Datum fehlt.", otherCosts: MONEY }],
  ])("%s", (_name, change, expected) => {
    expect(messages({ ...valid, ...change })).toEqual(expected);
  });

  it.each([
    ["1000 letters", "a".repeat(1000), true],
    ["1001 letters", "a".repeat(1001), false],
    ["250 emoji, 1000 bytes", "😀".repeat(250), true],
    ["251 emoji, 1004 bytes", "😀".repeat(251), false],
    ["500 umlauts, 1000 bytes", "ä".repeat(500), true],
    ["1000 umlauts, 2000 bytes", "ä".repeat(1000), false],
  ])("a note of %s passes: %s", (_name, note, passes) => {
    expect(saleFormSchema.safeParse({ ...valid, note }).success).toBe(passes);
  });
});

describe("sale form conversion", () => {
  it.each<[string, Partial<SaleFormValues>, Partial<Record<string, number>>]>([
    ["the planned price", {}, { salePriceCents: 7900 }],
    ["one decimal", { salePrice: "12,5" }, { salePriceCents: 1250 }],
    ["a point", { buyerShipping: "4.99" }, { buyerShippingCents: 499 }],
    ["leading zeros", { platformFees: "007" }, { platformFeesCents: 700 }],
    ["blanks around", { ownShipping: " 5,49 " }, { ownShippingCents: 549 }],
    ["zero", { salePrice: "0,00" }, { salePriceCents: 0 }],
    ["above the core's limit, left for the core", { otherCosts: "1000000001" }, { otherCostsCents: 100_000_000_100 }],
  ])("%s", (_name, change, cents) => {
    const result = toSaleInput("a1", { ...valid, ...change });
    expect(result).toEqual({
      ok: true,
      input: {
        articleId: "a1",
        soldAt: "2026-03-15",
        salePriceCents: 7900,
        buyerShippingCents: 0,
        platformFeesCents: 0,
        ownShippingCents: 0,
        otherCostsCents: 0,
        note: "",
        ...cents,
      },
    });
  });

  it("keeps the date and the note as entered, blanks included", () => {
    const result = toSaleInput("a1", { ...valid, soldAt: "2026-03-15", note: "  an Anna  " });
    expect(result.ok && result.input.note).toBe("  an Anna  ");
  });

  it("hands back the field of an amount too large to count in cents", () => {
    expect(toSaleInput("a1", { ...valid, platformFees: "9".repeat(14) })).toEqual({
      ok: false,
      field: "platformFees",
      error: "Ungültiger Betrag.",
    });
  });
});

describe("proposed values", () => {
  // Run with TZ=Europe/Berlin: 23:30 UTC is already the next day there.
  const afterLocalMidnight = new Date("2026-03-15T23:30:00Z");
  const sale = { shippedAt: "", shippingCarrier: "", trackingNumber: "" } as Sale;

  it("proposes the local date for a sale and for a shipment", () => {
    expect(saleFormDefaults(article, afterLocalMidnight).soldAt).toBe("2026-03-16");
    expect(shipmentFormDefaults(sale, afterLocalMidnight).shippedAt).toBe("2026-03-16");
  });

  it.each([
    [7900, "79,00"],
    [0, "0,00"],
    [5, "0,05"],
    [123456, "1234,56"],
  ])("proposes %i cents of planned price as %s and zero costs", (askingPriceCents, text) => {
    const defaults = saleFormDefaults({ ...article, askingPriceCents }, afterLocalMidnight);
    expect(defaults).toEqual({
      soldAt: "2026-03-16",
      salePrice: text,
      buyerShipping: "0,00",
      platformFees: "0,00",
      ownShipping: "0,00",
      otherCosts: "0,00",
      note: "",
    });
  });

  it("proposes the stored shipment of a shipped sale", () => {
    const shipped = { shippedAt: "2026-02-01", shippingCarrier: "DHL", trackingNumber: "00340434" } as Sale;
    expect(shipmentFormDefaults(shipped, afterLocalMidnight)).toEqual({
      shippedAt: "2026-02-01",
      carrier: "DHL",
      tracking: "00340434",
    });
  });
});

describe("shipment form rules", () => {
  it.each([
    ["today", "2026-03-16", []],
    ["a leap day", "2024-02-29", []],
    ["an empty date", "", ["Versanddatum fehlt."]],
    ["a typed day the browser could not read", UNREADABLE_DATE, ["Bitte ein gültiges Versanddatum eingeben."]],
    ["a five-digit year", "20255-01-15", ["Bitte ein gültiges Versanddatum eingeben."]],
  ])("%s (%j)", (_name, shippedAt, expected) => {
    const result = shipmentFormSchema.safeParse({ shippedAt, carrier: "", tracking: "" });
    expect(result.success ? [] : result.error.issues.map((issue) => issue.message)).toEqual(expected);
  });
});

describe("shipment arguments", () => {
  it.each([
    ["as typed", { shippedAt: "2026-03-16", carrier: "DHL", tracking: "123" }, ["DHL", "123", "2026-03-16"]],
    ["trimmed carrier and tracking", { shippedAt: "2026-03-16", carrier: "  Hermes ", tracking: " 42 " }, ["Hermes", "42", "2026-03-16"]],
    ["a cleared date stays empty", { shippedAt: "", carrier: "", tracking: "" }, ["", "", ""]],
    ["blanks only", { shippedAt: "2026-03-16", carrier: "   ", tracking: "\t" }, ["", "", "2026-03-16"]],
  ])("%s", (_name, values, args) => {
    expect(toShipmentArgs(values)).toEqual(args);
  });
});
