// The shipped font faces: exactly the weights and subsets the page needs, each with its
// package's unicode-range, and the stylesheet in step with the installed packages.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { buildFontsCss, families } from "../gen-fonts.mjs";

const css = readFileSync(join(import.meta.dirname, "../../src/styles/fonts.css"), "utf8");
const faces = [...css.matchAll(/@font-face \{([^}]*)\}/g)].map((m) => m[1]);

describe("fonts.css", () => {
  it("matches what the installed font packages give (run tools/gen-fonts.mjs after an upgrade)", () => {
    expect(css).toBe(buildFontsCss());
  });

  it("holds 34 faces with a WOFF2 and a WOFF file each, a unicode-range and swap display", () => {
    expect(faces).toHaveLength(34);
    for (const face of faces) {
      expect(face).toMatch(/src: url\([^)]+\.woff2\) format\('woff2'\), url\([^)]+\.woff\) format\('woff'\);/);
      expect(face).toMatch(/unicode-range: U\+/);
      expect(face).toContain("font-display: swap;");
      expect(face).toContain("font-style: normal;");
    }
  });

  it("ships exactly the listed weights and subsets of each family", () => {
    const shipped = faces.map((face) => face.match(/files\/(ibm-plex-[a-z]+)-([a-z-]+)-(\d+)-normal\.woff2/).slice(1).join(" ")).sort();
    const wanted = families
      .flatMap(({ pkg, weights, subsets }) =>
        weights.flatMap((w) => subsets.map((s) => `${pkg.replace("@fontsource/", "")} ${s} ${w}`)),
      )
      .sort();
    expect(shipped).toEqual(wanted);
    expect(css).not.toContain("symbols2");
    expect(css).not.toMatch(/ibm-plex-mono-greek/);
  });
});
