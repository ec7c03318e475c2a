// Money texts and the parsing of typed amounts.
import { describe, expect, it } from "vitest";
import {
  centsRule,
  centsToInput,
  formatMoney,
  moneyFieldRule,
  parseMoney,
  MONEY_FIELD_MESSAGE,
  MONEY_INPUT_MESSAGE,
  MONEY_INVALID_MESSAGE,
} from "../money";

const NBSP = "\u00a0";

describe("formatMoney", () => {
  it.each([
    [0, `0,00${NBSP}€`],
    [5, `0,05${NBSP}€`],
    [-150, `-1,50${NBSP}€`],
    [99, `0,99${NBSP}€`],
    [100000, `1.000,00${NBSP}€`],
    [123456, `1.234,56${NBSP}€`],
    [99999999, `999.999,99${NBSP}€`],
    [100_000_000_000, `1.000.000.000,00${NBSP}€`],
    [-123456789, `-1.234.567,89${NBSP}€`],
  ])("writes %i cents as %s", (cents, text) => {
    expect(formatMoney(cents)).toBe(text);
  });

  it("agrees with the German currency format of the locale data", () => {
    const euro = new Intl.NumberFormat("de-DE", { style: "currency", currency: "EUR" });
    for (const cents of [0, 1, 10, 999, 1000, 12345, 1234567, 100000000, -1, -99, -100001, 987654321012]) {
      expect(formatMoney(cents)).toBe(euro.format(cents / 100).replace("\u2212", "-"));
    }
  });
});

describe("centsToInput", () => {
  it.each([
    [0, "0,00"],
    [5, "0,05"],
    [50, "0,50"],
    [123456, "1234,56"],
    [100_000_000_000, "1000000000,00"],
    [-150, "-1,50"],
  ])("writes %i cents as %s", (cents, text) => {
    expect(centsToInput(cents)).toBe(text);
  });
});

describe("parseMoney", () => {
  it.each([
    [" 7 € ", 700],
    ["12,5", 1250],
    ["12.5", 1250],
    ["007", 700],
    ["0,05", 5],
    ["1 234,56", 123456],
    ["12,50€", 1250],
    ["0", 0],
    ["\t3,1\n", 310],
  ])("reads %j as %i cents", (text, cents) => {
    expect(parseMoney(text)).toEqual({ ok: true, cents });
  });

  it.each([
    ["12,", MONEY_INPUT_MESSAGE],
    [",50", MONEY_INPUT_MESSAGE],
    ["1.234,50", MONEY_INPUT_MESSAGE],
    ["12,345", MONEY_INPUT_MESSAGE],
    ["", MONEY_INPUT_MESSAGE],
    ["-5", MONEY_INPUT_MESSAGE],
    ["1e3", MONEY_INPUT_MESSAGE],
    ["12,5,0", MONEY_INPUT_MESSAGE],
    ["99999999999999", MONEY_INVALID_MESSAGE],
  ])("refuses %j with its message", (text, error) => {
    expect(parseMoney(text)).toEqual({ ok: false, error });
  });
});

describe("moneyFieldRule", () => {
  it.each(["12", " 12,5 ", "12.50", "0,05", "007"])("accepts %j", (text) => {
    expect(moneyFieldRule.safeParse(text).success).toBe(true);
  });

  it.each(["12 €", "12,", ",5", "1.234,50", "12,345", "", "abc", "-3"])("refuses %j", (text) => {
    const result = moneyFieldRule.safeParse(text);
    expect(result.success).toBe(false);
    expect(result.error?.issues[0]?.message).toBe(MONEY_FIELD_MESSAGE);
  });
});

describe("centsRule", () => {
  it.each([
    [0, true],
    [1, true],
    [100_000_000_000, true],
    [100_000_000_001, false],
    [-1, false],
    [1.5, false],
    [Number.MAX_SAFE_INTEGER + 1, false],
    [Number.NaN, false],
  ])("judges %d as %s", (cents, ok) => {
    expect(centsRule.safeParse(cents).success).toBe(ok);
  });
});
