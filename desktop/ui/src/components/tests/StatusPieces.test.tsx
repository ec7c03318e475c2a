// @vitest-environment jsdom
// Status pill classes and the steps the ledger strip marks.
import { afterEach, describe, expect, it } from "vitest";
import { LedgerStrip } from "../LedgerStrip";
import { StatusPill } from "../StatusPill";
import { mount } from "./dom";

afterEach(() => {
  document.body.innerHTML = "";
});

describe("StatusPill", () => {
  it.each([
    ["Im Bestand", "status-pill status-im-bestand"],
    ["Online", "status-pill status-online"],
    ["Abgeschlossen", "status-pill status-abgeschlossen"],
  ])("gives %s the classes %s", (status, classes) => {
    const span = mount(<StatusPill status={status} />).container.querySelector("span")!;
    expect(span.className).toBe(classes);
    expect(span.textContent).toBe(status);
  });
});

describe("LedgerStrip", () => {
  it.each([
    [undefined, "Artikelweg: Im Bestand", ["Bestand"], "Bestand"],
    ["Online", "Artikelweg: Online", ["Bestand", "Online"], "Online"],
    ["Bezahlt", "Artikelweg: Bezahlt", ["Bestand", "Online", "Verkauf"], "Verkauf"],
    ["Abgeschlossen", "Artikelweg: Abgeschlossen", ["Bestand", "Online", "Verkauf", "Versand", "Abschluss"], "Abschluss"],
    ["Pausiert", "Artikelweg: Pausiert", [], null],
    ["Retourniert", "Artikelweg: Retourniert", [], null],
  ])("for %s reads %j and marks the steps up to its position", (status, label, reached, current) => {
    const strip = mount(<LedgerStrip status={status} />).container.querySelector(".ledger-strip")!;
    expect(strip.getAttribute("aria-label")).toBe(label);
    const texts = (selector: string) => [...strip.querySelectorAll(selector)].map((el) => el.textContent);
    expect(texts(".ledger-step")).toEqual(["Bestand", "Online", "Verkauf", "Versand", "Abschluss"]);
    expect(texts(".is-reached")).toEqual(reached);
    expect(texts(".is-current")).toEqual(current ? [current] : []);
  });
});
