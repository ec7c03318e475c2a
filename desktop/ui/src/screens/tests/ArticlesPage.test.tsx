// @vitest-environment jsdom
// The articles screen in a document: the bulk panel's limits and hints, the selection that a
// narrowed search hides, the saved views, the empty states and the table's price column.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Article, LoadDataResult, Sale, SavedView } from "../../types";
import { mount, type Mounted } from "../../components/tests/dom";
import { ArticlesPage } from "../ArticlesPage";
import { ROW_ESTIMATE } from "../articles/ArticleTable";
import { data as book, sale as saleRecord, stockArticle as article } from "../../tests/fixtures";

const calls = vi.hoisted(() => ({ list: [] as [string, unknown[]][] }));
vi.mock("../../backend", () => {
  const record =
    (name: string) =>
    async (...args: unknown[]) => {
      calls.list.push([name, args]);
    };
  return {
    backend: {
      bulkChangeStatus: record("bulkChangeStatus"),
      saveView: record("saveView"),
      deleteView: record("deleteView"),
    },
  };
});

// The screen's cases start from a book with no platforms or overview modules chosen.
function data(articles: Article[], over: Partial<LoadDataResult> = {}): LoadDataResult {
  return book({ articles, settings: { ...book().settings, platforms: [], dashboardModules: [] }, ...over });
}

let view: Mounted;
let notices: string[];
let outcome: boolean;
const action = async (run: () => Promise<unknown>, text: string) => {
  await run();
  notices.push(text);
  return outcome;
};

function show(d: LoadDataResult, handlers: { onCreate?: () => void; onSelect?: (a: Article) => void } = {}) {
  view = mount(
    <ArticlesPage
      data={d}
      onCreate={handlers.onCreate ?? (() => {})}
      onSelect={handlers.onSelect ?? (() => {})}
      action={action}
      busy={false}
    />,
  );
}

const $ = (selector: string) => view.container.querySelector(selector);
const $$ = (selector: string) => [...view.container.querySelectorAll(selector)];
const text = (selector: string) => $(selector)?.textContent ?? null;

function button(label: string): HTMLButtonElement {
  const found = [...document.querySelectorAll("button")].find(
    (b) => b.textContent?.trim() === label || b.getAttribute("aria-label") === label,
  );
  if (!found) throw new Error(`no button ${label}`);
  return found;
}

function click(el: Element) {
  act(() => (el as HTMLElement).click());
}

async function clickAsync(el: Element) {
  await act(async () => (el as HTMLElement).click());
}

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function choose(label: string, value: string) {
  const field = $$(".filter-field").find((f) => f.querySelector(".filter-label")?.textContent === label)!;
  const select = field.querySelector("select")!;
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

const search = () => $('input[aria-label="Artikel suchen"]') as HTMLInputElement;
const controls = () => $$(".filter-row select").map((s) => (s as HTMLSelectElement).value);
const rowNames = () => $$(".article-table tbody strong").map((el) => el.textContent);
const bulkRows = () => $$(".bulk-option");
const tick = (name: string) =>
  click(bulkRows().find((row) => row.querySelector(".bulk-option-name")?.textContent === name)!.querySelector("input")!);

beforeEach(() => {
  calls.list = [];
  notices = [];
  outcome = true;
  // The table's window writes back the scroll position it read; jsdom has no scrolling to write to.
  vi.spyOn(window, "scrollTo").mockImplementation(() => {});
});

afterEach(() => {
  view?.unmount();
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

describe("the bulk panel", () => {
  it("with 201 hits disables selecting all, asks to narrow and lists only 200 rows", () => {
    show(data(Array.from({ length: 201 }, (_, i) => article(`a${i}`))));
    click(button("Sammelaktionen"));
    expect(button("Alle Treffer auswählen").disabled).toBe(true);
    expect(text(".bulk-panel .form-hint")).toBe("Bitte schränke die Treffer mit Suche oder Filtern auf höchstens 200 ein.");
    expect(bulkRows()).toHaveLength(200);
    type(search(), "a1");
    expect(button("Alle Treffer auswählen").disabled).toBe(false);
    expect($$(".bulk-panel .form-hint")).toHaveLength(0);
  }, 20_000);

  it("with 200 ids selected adds no further row, also when some of them are hidden", () => {
    const articles = [
      ...Array.from({ length: 199 }, (_, i) => article(`x${i}`, { name: `Alt ${i}` })),
      ...Array.from({ length: 2 }, (_, i) => article(`y${i}`, { name: `Neu ${i}` })),
    ];
    show(data(articles));
    click(button("Sammelaktionen"));
    type(search(), "Alt");
    click(button("Alle Treffer auswählen"));
    expect(text(".bulk-panel .result-count")).toBe("199 ausgewählt");
    type(search(), "Neu");
    tick("Neu 0");
    expect(text(".bulk-panel .result-count")).toBe("1 ausgewählt");
    tick("Neu 1");
    expect(text(".bulk-panel .result-count")).toBe("1 ausgewählt");
    expect(bulkRows().map((row) => (row.querySelector("input") as HTMLInputElement).checked)).toEqual([true, false]);
    tick("Neu 0");
    tick("Neu 1");
    expect(bulkRows().map((row) => (row.querySelector("input") as HTMLInputElement).checked)).toEqual([false, true]);
  }, 20_000);

  it("acts only on the selected hits that the search leaves visible, and empties the selection after", async () => {
    show(data([article("1", { name: "Tasse rot" }), article("2", { name: "Teller" }), article("3", { name: "Tasse blau" })]));
    click(button("Sammelaktionen"));
    tick("Tasse rot");
    tick("Teller");
    tick("Tasse blau");
    expect(text(".bulk-panel .result-count")).toBe("3 ausgewählt");
    type(search(), "Tasse");
    expect(text(".bulk-panel .result-count")).toBe("2 ausgewählt");
    await clickAsync(button("Ausgewählte online stellen"));
    expect(calls.list).toEqual([["bulkChangeStatus", [["1", "3"], "Online"]]]);
    expect(notices).toEqual(["2 Artikel aktualisiert."]);
    expect(text(".bulk-panel .result-count")).toBe("0 ausgewählt");
    expect($(".bulk-panel")).not.toBeNull();
  });

  it.each([
    ["an online article blocks going online and shows the hint", ["Online", "Im Bestand"], true, false, true],
    ["an archived article blocks archiving and going online", ["Archiviert"], true, true, true],
    ["stock and paused articles allow both", ["Im Bestand", "Pausiert"], false, false, false],
  ] as const)("%s", (_name, statuses, onlineBlocked, archiveBlocked, hint) => {
    show(data(statuses.map((status, i) => article(`s${i}`, { status }))));
    click(button("Sammelaktionen"));
    statuses.forEach((_, i) => tick(`s${i}`));
    expect(button("Ausgewählte online stellen").disabled).toBe(onlineBlocked);
    expect(button("Ausgewählte archivieren").disabled).toBe(archiveBlocked);
    expect($$(".bulk-panel .form-hint").map((p) => p.textContent)).toEqual(
      hint ? ["Für „online stellen“ nur Artikel aus Bestand, pausierte, stornierte oder retournierte Artikel auswählen."] : [],
    );
  });

  it("archives only after the confirmation, and keeps selection and confirmation when the core refuses", async () => {
    show(data([article("1", { name: "Lampe" }), article("2", { name: "Stuhl" })]));
    click(button("Sammelaktionen"));
    click(button("Alle Treffer auswählen"));
    click(button("Ausgewählte archivieren"));
    const confirm = $('[role="alertdialog"]')!;
    expect(confirm.getAttribute("aria-label")).toBe("Sammelarchivierung bestätigen");
    expect(confirm.querySelector("p")!.textContent).toBe("2 Artikel archivieren? Sie bleiben im Verlauf und Backup.");
    expect(calls.list).toEqual([]);
    outcome = false;
    await clickAsync(button("Archivieren"));
    expect(calls.list).toEqual([["bulkChangeStatus", [["1", "2"], "Archiviert"]]]);
    expect(text(".bulk-panel .result-count")).toBe("2 ausgewählt");
    expect($('[role="alertdialog"]')).not.toBeNull();
    click(button("Abbrechen"));
    expect($('[role="alertdialog"]')).toBeNull();
  });

  it("closing bulk mode empties the selection", () => {
    show(data([article("1")]));
    click(button("Sammelaktionen"));
    tick("1");
    click(button("Auswahl schließen"));
    expect($(".bulk-panel")).toBeNull();
    click(button("Sammelaktionen"));
    expect(text(".bulk-panel .result-count")).toBe("0 ausgewählt");
  });
});

describe("the saved views", () => {
  const saved: SavedView = {
    id: "v1",
    name: "Vinted online",
    query: "mantel",
    status: "Online",
    platform: "Vinted",
    category: "Kleidung",
    period: "Dieses Jahr",
    sort: "Preis absteigend",
  };
  const articles = [
    article("m", { name: "Wollmantel", status: "Online", platform: "Vinted", category: "Kleidung", createdAt: new Date().toISOString() }),
    article("k", { name: "Kamera", platform: "eBay", category: "Elektronik" }),
  ];

  it("applying one sets the search and all five controls at once", () => {
    show(data(articles, { settings: { ...data([]).settings, savedViews: [saved] } }));
    click(button("Vinted online"));
    expect(search().value).toBe("mantel");
    expect(controls()).toEqual(["Online", "Vinted", "Kleidung", "Dieses Jahr", "Preis absteigend"]);
    expect(rowNames()).toEqual(["Wollmantel"]);
  });

  it("the delete button asks the core to delete exactly that view", async () => {
    show(data(articles, { settings: { ...data([]).settings, savedViews: [saved] } }));
    await clickAsync(button("Ansicht Vinted online löschen"));
    expect(calls.list).toEqual([["deleteView", ["v1"]]]);
    expect(notices).toEqual(["Ansicht gelöscht."]);
  });

  it("saving sends the trimmed name with the current controls, ignores a blank name and empties the name after", async () => {
    show(data(articles));
    type(search(), " kamera");
    choose("Plattform", "eBay");
    choose("Sortieren", "Name A–Z");
    click(button("Ansicht speichern"));
    const name = document.querySelector("#saved-view-name") as HTMLInputElement;
    expect(name.placeholder).toBe("z. B. Online bei Vinted");
    expect(name.maxLength).toBe(60);
    const submit = () => [...document.querySelectorAll('.dialog button[type="submit"]')][0] as HTMLButtonElement;
    type(name, "   ");
    await clickAsync(submit());
    expect(calls.list).toEqual([]);
    type(name, "  Nur eBay ");
    await clickAsync(submit());
    expect(calls.list).toEqual([
      [
        "saveView",
        [
          {
            id: "",
            name: "Nur eBay",
            query: " kamera",
            status: "Alle Status",
            platform: "eBay",
            category: "Alle Kategorien",
            period: "Jeder Zeitraum",
            sort: "Name A–Z",
          },
        ],
      ],
    ]);
    expect(notices).toEqual(["Ansicht gespeichert."]);
    expect(document.querySelector(".dialog")).toBeNull();
    click(button("Ansicht speichern"));
    expect((document.querySelector("#saved-view-name") as HTMLInputElement).value).toBe("");
  });

  it("a failed save keeps the dialog and its name", async () => {
    show(data(articles));
    click(button("Ansicht speichern"));
    type(document.querySelector("#saved-view-name") as HTMLInputElement, "Alles");
    outcome = false;
    await clickAsync(document.querySelector('.dialog button[type="submit"]')!);
    expect((document.querySelector("#saved-view-name") as HTMLInputElement).value).toBe("Alles");
  });
});

describe("the list", () => {
  it("shows the heading counts, and the sale price while ordering by the planned price", () => {
    const sale: Sale = saleRecord({
      id: "s",
      articleId: "sold",
      soldAt: "2026-03-01",
      salePriceCents: 500,
      platformFeesCents: 100,
      createdAt: "2026-03-01T10:00:00+00:00",
    });
    const articles = [
      article("sold", { name: "Verkauft", status: "Verkauft", askingPriceCents: 3000, purchasePriceCents: 800, sku: "V-1" }),
      article("plan", { name: "Geplant", askingPriceCents: 2000, purchasePriceCents: 500, category: "Deko" }),
    ];
    show(data(articles, { sales: [sale] }));
    expect(text(".page-subtitle")).toBe("2 Artikel erfasst · 1 aktiv");
    choose("Sortieren", "Preis aufsteigend");
    expect(rowNames()).toEqual(["Geplant", "Verkauft"]);
    const cells = (row: number) => [...$$(".article-table tbody tr")[row].querySelectorAll("td")].map((td) => td.textContent);
    expect(cells(0)).toEqual(["GeplantDeko", "Im Bestand", "—", "5,00\u00a0€", "20,00\u00a0€", "15,00\u00a0€Prognose", ""]);
    expect(cells(1)).toEqual(["VerkauftOhne Kategorie · V-1", "Verkauft", "—", "8,00\u00a0€", "5,00\u00a0€", "-4,00\u00a0€realisiert", ""]);
    expect($$(".article-table .money-result").map((el) => el.className)).toEqual([
      "money-result mono",
      "money-result mono loss",
    ]);
  });

  it("opens the drawer once from the row and once from the name button", () => {
    const opened: string[] = [];
    show(data([article("a", { name: "Lampe" })]), { onSelect: (a) => opened.push(a.id) });
    click($(".article-table tbody td:nth-child(3)")!);
    click($(".table-link")!);
    expect(opened).toEqual(["a", "a"]);
  });

  it("clearing the search empties it and puts the focus back into the box", () => {
    show(data([article("a")]));
    expect(() => button("Suche löschen")).toThrow();
    type(search(), "x");
    click(button("Suche löschen"));
    expect(search().value).toBe("");
    expect(document.activeElement).toBe(search());
  });

  it("with no articles invites the first one", () => {
    let created = 0;
    show(data([]), { onCreate: () => created++ });
    expect(text(".empty-state h2")).toBe("Dein Bestand beginnt hier");
    click(button("Artikel erfassen"));
    click(button("Neuer Artikel"));
    expect(created).toBe(2);
  });

  it("resetting the filters keeps the chosen sort", () => {
    show(data([article("a", { status: "Online" }), article("b")]));
    type(search(), "nichts");
    choose("Status", "Online");
    choose("Zeitraum", "Letzte 30 Tage");
    choose("Sortieren", "Preis absteigend");
    expect(text(".empty-state h2")).toBe("Keine passenden Artikel");
    click(button("Filter zurücksetzen"));
    expect(search().value).toBe("");
    expect(controls()).toEqual(["Alle Status", "Alle Plattformen", "Alle Kategorien", "Jeder Zeitraum", "Preis absteigend"]);
    expect(rowNames()).toEqual(["a", "b"]);
  });
});

describe("a long list", () => {
  // 10,000 articles, "Artikel 00000" the latest change; every 50th one a Kanne.
  const book10k = () =>
    data(
      Array.from({ length: 10_000 }, (_, i) => {
        const n = String(i).padStart(5, "0");
        return article(`a${n}`, {
          name: i % 50 === 0 ? `Kanne ${n}` : `Artikel ${n}`,
          askingPriceCents: i,
          updatedAt: new Date(Date.UTC(2026, 2, 1) - i * 60_000).toISOString().replace("Z", "+00:00"),
        });
      }),
    );
  const drawn = () => $$(".article-table tbody tr[aria-rowindex]");
  const rowIndexes = () => drawn().map((row) => Number(row.getAttribute("aria-rowindex")));

  function scrollTo(y: number) {
    act(() => {
      Object.defineProperty(window, "scrollY", { configurable: true, value: y });
      window.dispatchEvent(new Event("scroll"));
    });
  }

  afterEach(() => {
    Object.defineProperty(window, "scrollY", { configurable: true, value: 0 });
  });

  it("draws only a window of rows and tells the row count and each row's place", () => {
    show(book10k());
    expect(text(".table-toolbar .result-count")).toBe("10000 Treffer");
    expect($(".article-table")!.getAttribute("aria-rowcount")).toBe("10001");
    expect($(".article-table thead tr")!.getAttribute("aria-rowindex")).toBe("1");
    const indexes = rowIndexes();
    expect(indexes.length).toBeGreaterThan(5);
    expect(indexes.length).toBeLessThan(100);
    expect(indexes).toEqual(indexes.map((_, i) => i + 2));
    expect(rowNames().slice(0, 2)).toEqual(["Kanne 00000", "Artikel 00001"]);
    // The rows not drawn keep their height in gaps that assistive technology does not see.
    const gaps = $$(".article-table tbody tr:not([aria-rowindex])");
    expect(gaps.map((gap) => gap.getAttribute("aria-hidden"))).toEqual(["true"]);
  }, 30_000);

  it("scrolling draws the rows at the new place, and the new order after a sort", () => {
    show(book10k());
    const first = Number($(".article-table tbody tr[aria-rowindex]")!.getAttribute("aria-rowindex"));
    scrollTo(5000 * ROW_ESTIMATE);
    const indexes = rowIndexes();
    expect(indexes[0]).toBeGreaterThan(first + 4000);
    expect(indexes.length).toBeLessThan(100);
    expect(drawn().map((row) => row.querySelector("strong")!.textContent)).toEqual(
      indexes.map((index) => {
        const n = String(index - 2).padStart(5, "0");
        return (index - 2) % 50 === 0 ? `Kanne ${n}` : `Artikel ${n}`;
      }),
    );
    scrollTo(0);
    choose("Sortieren", "Preis absteigend");
    expect(rowNames().slice(0, 2)).toEqual(["Artikel 09999", "Artikel 09998"]);
    expect(rowIndexes().slice(0, 2)).toEqual([2, 3]);
  }, 30_000);

  it("keeps the row with the keyboard focus drawn while it is scrolled away", () => {
    show(book10k());
    const link = $(".article-table tbody tr[aria-rowindex='3'] .table-link") as HTMLButtonElement;
    act(() => link.focus());
    scrollTo(5000 * ROW_ESTIMATE);
    expect(document.activeElement).toBe(link);
    expect(rowIndexes()).toContain(3);
    expect(rowIndexes()[1]).toBeGreaterThan(4000);
  }, 30_000);

  it("selecting all hits selects every matching article, not only the drawn rows", async () => {
    show(book10k());
    click(button("Sammelaktionen"));
    type(search(), "kanne");
    expect(text(".table-toolbar .result-count")).toBe("200 Treffer");
    click(button("Alle Treffer auswählen"));
    expect(text(".bulk-panel .result-count")).toBe("200 ausgewählt");
    expect(drawn().length).toBeLessThan(100);
    await clickAsync(button("Ausgewählte online stellen"));
    const [name, [ids, status]] = calls.list[0] as [string, [string[], string]];
    expect([name, status, ids.length]).toEqual(["bulkChangeStatus", "Online", 200]);
    expect(ids.slice(0, 2)).toEqual(["a00000", "a00050"]);
    expect(ids[199]).toBe("a09950");
  }, 30_000);
});
