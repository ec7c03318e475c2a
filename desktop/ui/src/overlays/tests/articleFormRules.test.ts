// The article form's rules as tables: amount texts to cents, the field messages, the second
// check with its trimming, the platform options, and what the drawer offers in each state.
import { describe, expect, it } from "vitest";
import type { Article, ArticleStatus, Sale } from "../../types";
import {
  articleFormSchema,
  buildInput,
  checkInput,
  initialValues,
  platformOptions,
  type ArticleFormValues,
} from "../articleFormRules";
import { UNREADABLE_DATE } from "../../lib/dateInputs";
import { activeSaleOf, articleKey, drawerActions, drawerResult } from "../articleDrawerRules";
import { article as articleRecord, sale as saleRecord } from "../../tests/fixtures";

const article: Article = articleRecord({
  id: "0f8e2c1a-5b7d-4c3e-9a21-7d6b5e4f3a2b",
  name: "Wollmantel",
  category: "Kleidung",
  platform: "Vinted",
  status: "Online",
  purchasedAt: "2026-01-10",
  askingPriceCents: 4500,
  purchasePriceCents: 1200,
  purchaseShippingCents: 300,
  packagingCents: 150,
  otherCostsCents: 5,
  createdAt: "2026-01-10T09:00:00+00:00",
  updatedAt: "2026-01-10T09:00:00+00:00",
});

const filled = (patch: Partial<ArticleFormValues>): ArticleFormValues => ({ ...initialValues(), name: "Vase", ...patch });

/** The messages of the form's rules, field by field; empty when everything passes. */
function messages(values: ArticleFormValues): Record<string, string> {
  const result = articleFormSchema.safeParse(values);
  if (result.success) return {};
  return Object.fromEntries(result.error.issues.map((i) => [String(i.path[0]), i.message]));
}

describe("initial field texts", () => {
  it("are empty with 0,00 amounts for a new article, the stored values for an existing one", () => {
    expect(initialValues()).toEqual({
      name: "",
      category: "",
      platform: "",
      sku: "",
      sourceUrl: "",
      purchasedAt: "",
      listedAt: "",
      askingPrice: "0,00",
      purchasePrice: "0,00",
      purchaseShipping: "0,00",
      preparation: "0,00",
      packaging: "0,00",
      otherCosts: "0,00",
      notes: "",
    });
    const values = initialValues(article);
    expect(values.askingPrice).toBe("45,00");
    expect(values.packaging).toBe("1,50");
    expect(values.otherCosts).toBe("0,05");
    expect(values.purchasedAt).toBe("2026-01-10");
  });
});

describe("an amount field", () => {
  const FIELD = "Betrag mit höchstens zwei Nachkommastellen eingeben.";
  const cases: { text: string; cents?: number; error?: string }[] = [
    { text: "12,5", cents: 1250 },
    { text: "12.50", cents: 1250 },
    { text: "  12,50 ", cents: 1250 },
    { text: "0", cents: 0 },
    { text: "007", cents: 700 },
    { text: "1000000000", cents: 100_000_000_000 },
    { text: "12,345", error: FIELD },
    { text: "1.234,50", error: FIELD },
    { text: "-5", error: FIELD },
    { text: "12 €", error: FIELD },
    { text: "12,", error: FIELD },
    { text: "", error: FIELD },
    { text: "99999999999999", error: "Ungültiger Betrag." },
  ];
  for (const c of cases) {
    it(`"${c.text}" ${c.error ? `shows "${c.error}"` : `gives ${c.cents} cents`}`, () => {
      const values = filled({ purchasePrice: c.text });
      if (c.error) {
        expect(messages(values)).toEqual({ purchasePrice: c.error });
      } else {
        expect(messages(values)).toEqual({});
        expect(buildInput(values, "Im Bestand").purchasePriceCents).toBe(c.cents);
      }
    });
  }
});

describe("the field rules", () => {
  const TOO_LONG = (subject: string, limit: number) => `${subject} ist zu lang (höchstens ${limit} Zeichen, Umlaute zählen doppelt).`;
  const LINK = "Bitte eine gültige Webadresse eingeben.";
  const DATE = "Bitte ein gültiges Datum eingeben.";
  const cases: { name: string; patch: Partial<ArticleFormValues>; expected: Record<string, string> }[] = [
    { name: "a name of only spaces", patch: { name: "   " }, expected: { name: "Name fehlt." } },
    { name: "a name of 80 umlauts (160 bytes)", patch: { name: "ä".repeat(80) }, expected: {} },
    { name: "a name of 100 umlauts (200 bytes)", patch: { name: "ä".repeat(100) }, expected: { name: TOO_LONG("Name", 160) } },
    { name: "a name of 40 emoji (160 bytes)", patch: { name: "😀".repeat(40) }, expected: {} },
    { name: "a name of 41 emoji (164 bytes)", patch: { name: "😀".repeat(41) }, expected: { name: TOO_LONG("Name", 160) } },
    { name: "a name of 160 letters between blanks", patch: { name: ` ${"a".repeat(160)} ` }, expected: {} },
    { name: "a name of 161 letters", patch: { name: "a".repeat(161) }, expected: { name: TOO_LONG("Name", 160) } },
    { name: "a blank link", patch: { sourceUrl: "" }, expected: {} },
    { name: "an https link", patch: { sourceUrl: "https://example.org/a?b=1" }, expected: {} },
    { name: "a link with the scheme in capitals", patch: { sourceUrl: "HTTPS://example.org" }, expected: {} },
    { name: "a link without scheme", patch: { sourceUrl: "example.org" }, expected: { sourceUrl: LINK } },
    { name: "an ftp link", patch: { sourceUrl: "ftp://example.org" }, expected: { sourceUrl: LINK } },
    { name: "a scheme without host", patch: { sourceUrl: "http://" }, expected: { sourceUrl: LINK } },
    { name: "a category of 81 characters", patch: { category: "k".repeat(81) }, expected: { category: TOO_LONG("Kategorie", 80) } },
    { name: "a category of 60 umlauts (120 bytes)", patch: { category: "ü".repeat(60) }, expected: { category: TOO_LONG("Kategorie", 80) } },
    { name: "a category of 20 emoji (80 bytes)", patch: { category: "😀".repeat(20) }, expected: {} },
    { name: "a platform of 60 umlauts", patch: { platform: "ö".repeat(60) }, expected: { platform: TOO_LONG("Plattform", 80) } },
    { name: "an SKU of 60 umlauts", patch: { sku: "Ä".repeat(60) }, expected: { sku: TOO_LONG("SKU", 80) } },
    { name: "notes of 4001 characters", patch: { notes: "n".repeat(4001) }, expected: { notes: "Notizen sind zu lang (höchstens 4000 Zeichen, Umlaute zählen doppelt)." } },
    { name: "notes of 2001 umlauts", patch: { notes: "ä".repeat(2001) }, expected: { notes: "Notizen sind zu lang (höchstens 4000 Zeichen, Umlaute zählen doppelt)." } },
    { name: "a link of 2001 bytes", patch: { sourceUrl: `https://example.org/${"x".repeat(1981)}` }, expected: { sourceUrl: TOO_LONG("Link", 2000) } },
    { name: "no purchase or listing date", patch: { purchasedAt: "", listedAt: "" }, expected: {} },
    { name: "29 February of a leap year as both dates", patch: { purchasedAt: "2024-02-29", listedAt: "2024-02-29" }, expected: {} },
    { name: "a purchase date the browser could not read", patch: { purchasedAt: UNREADABLE_DATE }, expected: { purchasedAt: DATE } },
    { name: "a listing date the browser could not read", patch: { listedAt: UNREADABLE_DATE }, expected: { listedAt: DATE } },
    { name: "both dates unreadable", patch: { purchasedAt: UNREADABLE_DATE, listedAt: UNREADABLE_DATE }, expected: { purchasedAt: DATE, listedAt: DATE } },
    { name: "a purchase date with a five-digit year", patch: { purchasedAt: "20255-01-15" }, expected: { purchasedAt: DATE } },
    { name: "a listing date with a five-digit year", patch: { listedAt: "20255-01-15" }, expected: { listedAt: DATE } },
    { name: "a stored date that names no day, to be corrected before it is sent again", patch: { purchasedAt: "2025-02-30" }, expected: { purchasedAt: DATE } },
    {
      name: "a blank name and a bad amount at once",
      patch: { name: "", askingPrice: "1,234" },
      expected: { name: "Name fehlt.", askingPrice: "Betrag mit höchstens zwei Nachkommastellen eingeben." },
    },
  ];
  for (const c of cases) {
    it(`${c.name}: ${Object.keys(c.expected).length === 0 ? "passes" : "fails"}`, () => {
      expect(messages(filled(c.patch))).toEqual(c.expected);
    });
  }
});

describe("the input sent", () => {
  it("carries the texts trimmed, link and dates as entered, the given status and the cents", () => {
    const values: ArticleFormValues = {
      name: "  Wollmantel marine ",
      category: " Kleidung ",
      platform: "eBay",
      sku: " A-17 ",
      sourceUrl: "https://example.org/x ",
      purchasedAt: "2026-02-01",
      listedAt: "",
      askingPrice: "45",
      purchasePrice: "12,5",
      purchaseShipping: "3.99",
      preparation: "0,00",
      packaging: " 1,5 ",
      otherCosts: "0",
      notes: "  Knopf fehlt\n",
    };
    expect(checkInput(buildInput(values, "Pausiert"))).toEqual({
      name: "Wollmantel marine",
      category: "Kleidung",
      platform: "eBay",
      sourceUrl: "https://example.org/x ",
      sku: "A-17",
      notes: "Knopf fehlt",
      status: "Pausiert",
      purchasedAt: "2026-02-01",
      listedAt: "",
      askingPriceCents: 4500,
      purchasePriceCents: 1250,
      purchaseShippingCents: 399,
      preparationCents: 0,
      packagingCents: 150,
      otherCostsCents: 0,
    });
  });

  it("lists its members in the order of the article input", () => {
    const input = checkInput(buildInput(filled({}), "Im Bestand"));
    expect(Object.keys(input ?? {})).toEqual([
      "name",
      "category",
      "platform",
      "sourceUrl",
      "sku",
      "notes",
      "status",
      "purchasedAt",
      "listedAt",
      "askingPriceCents",
      "purchasePriceCents",
      "purchaseShippingCents",
      "preparationCents",
      "packagingCents",
      "otherCostsCents",
    ]);
  });

  const refused: { name: string; patch: Partial<ArticleFormValues>; status?: ArticleStatus }[] = [
    { name: "one billion and one euros", patch: { askingPrice: "1000000001" } },
    { name: "one billion euros and one cent", patch: { otherCosts: "1000000000,01" } },
    { name: "a status that is not one of the ten", patch: {}, status: "online" as ArticleStatus },
  ];
  for (const c of refused) {
    it(`is refused by the second check for ${c.name}`, () => {
      const values = filled(c.patch);
      expect(messages(values)).toEqual({});
      expect(checkInput(buildInput(values, c.status ?? "Im Bestand"))).toBeNull();
    });
  }

  it("accepts exactly one billion euros", () => {
    expect(checkInput(buildInput(filled({ askingPrice: "1000000000,00" }), "Im Bestand"))?.askingPriceCents).toBe(
      100_000_000_000,
    );
  });
});

describe("the platform options", () => {
  const cases: { name: string; settings: string[]; current?: string; expected: string[] }[] = [
    {
      name: "the fixed list alone",
      settings: [],
      expected: ["Vinted", "eBay", "Kleinanzeigen", "Amazon", "Flohmarkt", "Andere"],
    },
    {
      name: "settings first, a platform of both lists once at its first place",
      settings: ["Kleinanzeigen", "Etsy", "Vinted"],
      current: "Vinted",
      expected: ["Kleinanzeigen", "Etsy", "Vinted", "eBay", "Amazon", "Flohmarkt", "Andere"],
    },
    {
      name: "a stored platform of neither list kept at the end",
      settings: ["Vinted"],
      current: "Depop",
      expected: ["Vinted", "eBay", "Kleinanzeigen", "Amazon", "Flohmarkt", "Andere", "Depop"],
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(platformOptions(c.settings, c.current)).toEqual(c.expected));
  }
});

describe("the drawer's derived values", () => {
  const sale = (status: Sale["status"], id: string): Sale =>
    saleRecord({
      id,
      articleId: article.id,
      soldAt: "2026-02-01",
      salePriceCents: 4000,
      buyerShippingCents: 450,
      platformFeesCents: 200,
      ownShippingCents: 450,
      status,
      createdAt: "2026-02-01T10:00:00+00:00",
    });

  it("takes the first active sale and its realised result, else the forecast", () => {
    const sales = [sale("cancelled", "s3"), sale("active", "s2"), sale("returned", "s1")];
    expect(activeSaleOf(sales)?.id).toBe("s2");
    expect(drawerResult(article, activeSaleOf(sales))).toEqual({
      realised: true,
      incomeCents: 4450,
      expensesCents: 1200 + 300 + 0 + 150 + 200 + 450 + 5,
      profitCents: 4450 - 2305,
    });
    expect(drawerResult(article, activeSaleOf([sale("cancelled", "s1")]))).toEqual({
      realised: false,
      incomeCents: 4500,
      expensesCents: 1655,
      profitCents: 2845,
    });
  });

  const rows: { status: ArticleStatus; active: boolean; sale: boolean; shipment: string | null; next: string | null }[] = [
    { status: "Im Bestand", active: false, sale: true, shipment: null, next: "Online" },
    { status: "Online", active: false, sale: true, shipment: null, next: null },
    { status: "Verkauft", active: true, sale: false, shipment: null, next: "Bezahlt" },
    { status: "Bezahlt", active: true, sale: false, shipment: "Versand erfassen", next: null },
    { status: "Versendet", active: true, sale: false, shipment: "Versand bearbeiten", next: "Abgeschlossen" },
    { status: "Abgeschlossen", active: true, sale: false, shipment: "Versand bearbeiten", next: null },
    { status: "Pausiert", active: false, sale: true, shipment: null, next: "Online" },
    { status: "Retourniert", active: false, sale: true, shipment: null, next: "Online" },
    { status: "Storniert", active: false, sale: true, shipment: null, next: "Im Bestand" },
    { status: "Archiviert", active: false, sale: false, shipment: null, next: "Im Bestand" },
  ];
  for (const r of rows) {
    it(`"${r.status}"${r.active ? " with an active sale" : ""} offers ${JSON.stringify({ sale: r.sale, shipment: r.shipment, next: r.next })}`, () => {
      const a = { ...article, status: r.status };
      const actions = drawerActions(a, r.active ? sale("active", "s1") : undefined);
      expect(actions).toEqual({ sale: r.sale, shipment: r.shipment, next: r.next, archive: r.status !== "Archiviert" });
    });
  }

  it("names the article by its SKU, else by the first 8 characters of its id", () => {
    expect(articleKey(article)).toBe("0f8e2c1a");
    expect(articleKey({ ...article, sku: "A-17" })).toBe("A-17");
  });
});
