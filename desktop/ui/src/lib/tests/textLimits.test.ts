// Text lengths in bytes of UTF-8, as the core measures its limits.
import { describe, expect, it } from "vitest";
import { fitsBytes, utf8Length } from "../textLimits";

describe("utf8Length", () => {
  it.each([
    ["", 0],
    ["abc", 3],
    ["ä", 2],
    ["ß€", 5],
    ["📦", 4],
    ["a\u00e4\u20ac\ud83d\udce6", 10],
    ["\ud83d", 3],
    ["\udce6x", 4],
  ])("%j takes %i bytes", (text, bytes) => {
    expect(utf8Length(text)).toBe(bytes);
  });

  it("agrees with the engine's own UTF-8 encoder on mixed text", () => {
    const text = "Wollmantel für Grüße – 𝄞 ✓ 🧥 日本";
    expect(utf8Length(text)).toBe(new TextEncoder().encode(text).length);
  });
});

describe("fitsBytes", () => {
  it.each([
    ["a".repeat(80), 80, true],
    ["a".repeat(81), 80, false],
    ["ä".repeat(40), 80, true],
    ["ä".repeat(41), 80, false],
    ["ä".repeat(60), 80, false],
    ["📦".repeat(20), 80, true],
  ])("%j within %i bytes: %s", (text, limit, fits) => {
    expect(fitsBytes(text, limit)).toBe(fits);
  });
});
