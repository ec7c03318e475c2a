// @vitest-environment jsdom
// The overview and the analysis name the month whose figures they show, in a zone east and one
// west of UTC (the test script runs this file in both), at instants where the local calendar and
// UTC's disagree.
import { afterEach, describe, expect, it, vi } from "vitest";
import { OverviewPage } from "../OverviewPage";
import { AnalysisPage } from "../AnalysisPage";
import { mount } from "../../components/tests/dom";
import { article, data, sale } from "../../tests/fixtures";
import { BERLIN_FIRST_AT_0030, LOS_ANGELES_EVENING, testZone } from "../../tests/instants";

const NBSP = "\u00a0";

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

const books = data({
  articles: [article({ id: "a1", status: "Verkauft" })],
  sales: [
    sale({ id: "s-march", articleId: "a1", soldAt: "2026-03-31", salePriceCents: 3100 }),
    sale({ id: "s-april", articleId: "a1", soldAt: "2026-04-01", salePriceCents: 400 }),
  ],
});

// The local month at each instant: Berlin has reached 1 April at both, Los Angeles is still on 31 March.
const march = { label: "März 2026", result: `31,00${NBSP}€` };
const april = { label: "April 2026", result: `4,00${NBSP}€` };
const cases = [BERLIN_FIRST_AT_0030, LOS_ANGELES_EVENING].map((at) => ({
  at,
  ...{ "Europe/Berlin": april, "America/Los_Angeles": march }[testZone()],
}));

describe("the month on screen", () => {
  it.each(cases)("at $at the overview labels and counts $label", ({ at, label, result }) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(at);
    const root = mount(<OverviewPage data={books} openArticles={() => {}} openTasks={() => {}} selectArticle={() => {}} />).container;
    expect(root.querySelector(".period-label")?.textContent).toBe(label);
    expect(root.querySelector(".metric-primary .metric-value")?.textContent).toBe(result);
  });

  it.each(cases)("at $at the analysis opens on $label with its revenue", ({ at, label, result }) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(at);
    const root = mount(<AnalysisPage data={books} />).container;
    const select = root.querySelector(".month-picker select") as HTMLSelectElement;
    expect(select.selectedOptions[0]?.textContent).toBe(label);
    expect(root.querySelector(".period-heading h2")?.textContent).toBe(label);
    expect(root.querySelector(".metric-value")?.textContent).toBe(result);
  });
});
