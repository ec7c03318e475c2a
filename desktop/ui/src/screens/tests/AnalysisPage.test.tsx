// @vitest-environment jsdom
// The analysis rendered from data: the month selection, the tiles, the empty state, the
// breakdown rows and the age buckets.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { AnalysisPage } from "../AnalysisPage";
import { mount } from "../../components/tests/dom";
import { article, data, expense, sale } from "../../tests/fixtures";

const NBSP = "\u00a0";

beforeEach(() => {
  // 23:30 UTC on 31 March is already 1 April in Berlin, where the test runs: the current month is April.
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2026-03-31T23:30:00Z"));
});

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

const texts = (root: Element, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!;
    setter.call(select, value);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

describe("the analysis", () => {
  it("with no data offers the current local month and shows zeros and empty panels", () => {
    const root = mount(<AnalysisPage data={data()} />).container;
    expect(texts(root, "option")).toEqual(["April 2026"]);
    expect(root.querySelector(".period-heading")?.textContent).toBe("April 20260 Verkäufe");
    expect(texts(root, ".metric-value")).toEqual([`0,00${NBSP}€`, `0,00${NBSP}€`, `0,00${NBSP}€`]);
    expect(root.querySelector(".empty-state h3")?.textContent).toBe("Noch keine Einträge in diesem Monat");
    expect(texts(root, ".analytics-grid .muted")).toEqual(["Noch keine Daten für diese Auswertung.", "Noch keine Daten für diese Auswertung."]);
    expect(texts(root, ".age-panel .breakdown-row")).toEqual(["0–30 Tage0", "31–90 Tage0", "Über 90 Tage0"]);
  });

  it("follows the month selection", () => {
    const d = data({
      articles: [
        article({ id: "a", platform: "Vinted", category: "Kleidung", purchasePriceCents: 1000, status: "Verkauft" }),
        article({ id: "b", platform: "", category: "Wohnen", status: "Online", createdAt: "2025-12-01T10:00:00+00:00" }),
      ],
      sales: [sale({ id: "s1", articleId: "a", soldAt: "2026-02-14", salePriceCents: 2500, buyerShippingCents: 500, platformFeesCents: 100 })],
      expenses: [expense({ amountCents: 300, incurredAt: "2026-02-01" })],
    });
    const root = mount(<AnalysisPage data={d} />).container;
    expect(texts(root, "option")).toEqual(["April 2026", "Februar 2026"]);
    expect(root.querySelector(".empty-state")).not.toBeNull();
    expect(texts(root, ".age-panel .mono")).toEqual(["0", "0", "1"]);

    choose(root.querySelector("select")!, "2026-02");
    expect(root.querySelector(".period-heading")?.textContent).toBe("Februar 20261 Verkauf");
    expect(texts(root, ".metric-value")).toEqual([`30,00${NBSP}€`, `14,00${NBSP}€`, `16,00${NBSP}€`]);
    expect(texts(root, ".metric small")[1]).toBe(`11,00${NBSP}€ Verkaufskosten · 3,00${NBSP}€ Betrieb`);
    expect(root.querySelector(".empty-state")).toBeNull();
    expect(texts(root, ".analytics-grid > .panel:nth-child(1) .breakdown-row")).toEqual([`Vinted1 Verkauf19,00${NBSP}€`]);
    expect(texts(root, ".analytics-grid > .panel:nth-child(2) .breakdown-row")).toEqual([`Kleidung1 Verkauf19,00${NBSP}€`]);
  });

  it("shows expenses alone without the empty state", () => {
    const root = mount(<AnalysisPage data={data({ expenses: [expense({ amountCents: 1250, incurredAt: "2026-04-01" })] })} />).container;
    expect(texts(root, ".metric-value")).toEqual([`0,00${NBSP}€`, `12,50${NBSP}€`, `-12,50${NBSP}€`]);
    expect(root.querySelector(".period-heading span")?.textContent).toBe("0 Verkäufe");
    expect(root.querySelector(".empty-state")).toBeNull();
  });
});
