// @vitest-environment jsdom
// The overview rendered from data: the local month of its figures, the tiles chosen in the
// settings, the chart or its empty state, the wording of the steps and the latest changes.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { OverviewPage } from "../OverviewPage";
import { mount } from "../../components/tests/dom";
import { article, data, draft, expense, historyEvent, sale } from "../../tests/fixtures";
import type { LoadDataResult } from "../../types";

const NBSP = "\u00a0";

beforeEach(() => {
  // 23:30 UTC on 31 March is already 1 April in Berlin, where the test runs: figures and label are April's.
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date("2026-03-31T23:30:00Z"));
});

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

function render(d: LoadDataResult, handlers: Partial<Record<"openArticles" | "openTasks" | "selectArticle", () => void>> = {}) {
  return mount(
    <OverviewPage
      data={d}
      openArticles={handlers.openArticles ?? (() => {})}
      openTasks={handlers.openTasks ?? (() => {})}
      selectArticle={handlers.selectArticle ?? (() => {})}
    />,
  ).container;
}

const texts = (root: Element, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

const sold = article({ id: "a1", name: "Wollmantel", status: "Verkauft", purchasePriceCents: 2800 });
const marchSale = sale({ id: "s1", articleId: "a1", soldAt: "2026-03-31", salePriceCents: 7900 });

describe("the overview", () => {
  it("counts and labels the local month", () => {
    const root = render(
      data({
        articles: [sold, article({ id: "a2", status: "Online", purchasePriceCents: 900 }), article({ id: "a3", status: "Im Bestand", purchasePriceCents: 6100 })],
        sales: [marchSale, sale({ id: "s2", articleId: "a1", soldAt: "2026-04-01", salePriceCents: 100_000 })],
        expenses: [expense({ amountCents: 1000, incurredAt: "2026-03-02" })],
      }),
    );
    expect(root.querySelector(".period-label")?.textContent).toBe("April 2026");
    expect(texts(root, ".metric-label")).toEqual(["Ergebnis diesen Monat", "Investiertes Kapital", "Artikelstatus"]);
    expect(texts(root, ".metric-value")).toEqual([`972,00${NBSP}€`, `70,00${NBSP}€`, "1 / 1 / 1"]);
    expect(texts(root, ".bar-label")).toEqual(["Nov", "Dez", "Jan", "Feb", "Mär", "Apr"]);
    expect(texts(root, ".sr-only td").slice(-2)).toEqual([`41,00${NBSP}€`, `972,00${NBSP}€`]);
    expect(root.querySelector(".bar-column:last-child .bar")?.getAttribute("title")).toBe(`Apr: 972,00${NBSP}€`);
  });

  it.each([
    { modules: [], labels: [] },
    { modules: ["Monatsansicht"], labels: ["Artikelstatus"] },
    { modules: ["Monatsansicht", "Gewinn"], labels: ["Ergebnis diesen Monat", "Artikelstatus"] },
  ])("shows the tiles of the modules $modules", ({ modules, labels }) => {
    const d = data();
    d.settings.dashboardModules = modules;
    const root = render(d);
    expect(texts(root, ".metric-label")).toEqual(labels);
  });

  it("shows the empty state without recorded results and six stubs for an old expense", () => {
    const empty = render(data({ sales: [{ ...marchSale, status: "cancelled" }], articles: [sold] }));
    expect(empty.querySelector(".bar-chart")).toBeNull();
    expect(texts(empty, ".overview-grid .empty-state h3")).toEqual(["Noch keine Einträge"]);
    document.body.innerHTML = "";

    const old = render(data({ expenses: [expense({ amountCents: 500, incurredAt: "2020-01-01" })] }));
    const bars = [...old.querySelectorAll<HTMLElement>(".bar")];
    expect(bars.map((b) => b.style.height)).toEqual(["4%", "4%", "4%", "4%", "4%", "4%"]);
    expect(bars.every((b) => b.className === "bar")).toBe(true);
  });

  it("draws a month with a loss as a red full bar", () => {
    const root = render(data({ expenses: [expense({ amountCents: 500, incurredAt: "2026-02-10" })] }));
    const bars = [...root.querySelectorAll<HTMLElement>(".bar")];
    expect(bars[3].className).toBe("bar negative");
    expect(bars[3].style.height).toBe("100%");
  });

  it.each([
    { drafts: 0, row: undefined },
    { drafts: 1, row: "1 Entwurf prüfen" },
    { drafts: 2, row: "2 Entwürfe prüfen" },
  ])("with $drafts drafts the passive row reads $row", ({ drafts, row }) => {
    const root = render(data({ drafts: Array.from({ length: drafts }, (_, i) => draft({ id: `d${i}` })) }));
    expect(root.querySelector(".step-row.passive strong")?.textContent).toBe(row);
    expect(texts(root, "button.step-row strong")).toEqual([
      "0 Artikel warten auf ein Inserat",
      "0 Artikel bezahlt, noch nicht versendet",
      "0 eigene Aufgaben offen",
    ]);
  });

  it("leads from the steps to the articles and the tasks", () => {
    const openArticles = vi.fn();
    const openTasks = vi.fn();
    const root = render(data(), { openArticles, openTasks });
    const rows = root.querySelectorAll<HTMLButtonElement>("button.step-row");
    act(() => rows[0].click());
    act(() => rows[1].click());
    act(() => rows[2].click());
    expect(openArticles).toHaveBeenCalledTimes(2);
    expect(openTasks).toHaveBeenCalledTimes(1);
  });

  it("lists the newest five changes and opens only articles that exist", () => {
    const selectArticle = vi.fn();
    const history = [
      historyEvent({ id: "h0", articleId: "gone", kind: "Status", detail: "Online" }),
      ...Array.from({ length: 6 }, (_, i) => historyEvent({ id: `h${i + 1}`, articleId: "a1" })),
    ];
    const root = render(data({ articles: [sold], history }), { selectArticle });
    const rows = root.querySelectorAll<HTMLButtonElement>(".recent-row");
    expect(rows).toHaveLength(5);
    expect(rows[0].querySelector("strong")?.textContent).toBe("Artikel");
    expect(rows[0].querySelector("small")?.textContent).toBe("Status: Online");
    expect(rows[1].querySelector(".recent-time")?.textContent).toBe("01.03.2026");
    act(() => rows[0].click());
    expect(selectArticle).not.toHaveBeenCalled();
    act(() => rows[1].click());
    expect(selectArticle).toHaveBeenCalledWith(sold);
  });

  it("offers the articles when there is no history yet", () => {
    const openArticles = vi.fn();
    const root = render(data(), { openArticles });
    const empty = root.querySelector(".recent-panel .empty-state");
    expect(empty?.querySelector("h3")?.textContent).toBe("Noch keine Änderungen");
    act(() => empty?.querySelector("button")?.click());
    expect(openArticles).toHaveBeenCalledTimes(1);
  });
});
