// @vitest-environment jsdom
// The article drawer in a document: the sale cards newest first with the buttons only on the
// active one, the handlers receiving that sale, and the actions offered for paid and archived
// articles.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import type { Article, Sale } from "../../types";
import { ArticleDrawer, type ArticleDrawerProps } from "../ArticleDrawer";
import { mount } from "../../components/tests/dom";
import { article as articleRecord, sale as saleRecord } from "../../tests/fixtures";

afterEach(() => {
  document.body.innerHTML = "";
});

const article: Article = articleRecord({
  id: "2c1a5b7d-0f8e-4c3e-9a21-7d6b5e4f3a2b",
  name: "Vintage Kamera",
  category: "Technik",
  platform: "eBay",
  status: "Bezahlt",
  askingPriceCents: 12500,
  purchasePriceCents: 4000,
  createdAt: "2026-01-10T09:00:00+00:00",
  updatedAt: "2026-01-10T09:00:00+00:00",
});

const sale = (id: string, status: Sale["status"], salePriceCents: number, note = ""): Sale =>
  saleRecord({
    id,
    articleId: article.id,
    soldAt: "2026-02-01",
    salePriceCents,
    buyerShippingCents: 500,
    platformFeesCents: 1000,
    ownShippingCents: 500,
    note,
    status,
    createdAt: "2026-02-01T10:00:00+00:00",
  });

function open(patch: Partial<ArticleDrawerProps>) {
  const props: ArticleDrawerProps = {
    article,
    sales: [],
    history: [],
    onClose: vi.fn(),
    onEdit: vi.fn(),
    onSale: vi.fn(),
    onShipment: vi.fn(),
    onReturn: vi.fn(),
    onCancelSale: vi.fn(),
    action: vi.fn(async () => true),
    busy: false,
    ...patch,
  };
  mount(<ArticleDrawer {...props} />);
  return props;
}

const buttons = () => Array.from(document.querySelectorAll(".detail-actions button")).map((b) => b.textContent);
const button = (text: string) =>
  Array.from(document.querySelectorAll("button")).find((b) => b.textContent?.trim() === text) as HTMLButtonElement;

describe("ArticleDrawer", () => {
  it("lists a new active sale above a cancelled one and hands the active sale to its dialogs", () => {
    const active = sale("s2", "active", 11000, "Abholung");
    const props = open({ sales: [active, sale("s1", "cancelled", 9000)] });
    const cards = Array.from(document.querySelectorAll(".sale-list .sale-card"));
    expect(cards.map((c) => c.querySelector(".sale-state")?.textContent)).toEqual(["Aktiv", "Storniert"]);
    expect(cards[0].querySelector(".mono")?.textContent).toBe("110,00\u00a0€");
    expect(cards[0].textContent).toContain("Abholung");
    expect(cards[1].querySelector(".sale-actions")).toBeNull();
    expect(document.querySelector(".detail-result span")?.textContent).toBe("Realisierter Gewinn");
    expect(document.querySelector(".detail-result strong")?.textContent).toBe("60,00\u00a0€");

    expect(buttons()).toEqual(["Bearbeiten", "Versand erfassen"]);
    act(() => button("Versand erfassen").click());
    act(() => button("Rückgabe erfassen").click());
    act(() => button("Verkauf stornieren").click());
    expect(props.onShipment).toHaveBeenCalledWith(active);
    expect(props.onReturn).toHaveBeenCalledWith(active);
    expect(props.onCancelSale).toHaveBeenCalledWith(active);
  });

  it("writes the result, the sale lines and the button texts exactly", () => {
    open({ article: { ...article, status: "Verkauft" }, sales: [sale("s1", "active", 11000)] });
    const nbsp = "\u00a0";
    expect(document.querySelector(".detail-result small")?.textContent).toBe(
      `Einnahmen 115,00${nbsp}€ · Ausgaben 55,00${nbsp}€`,
    );
    expect(document.querySelector(".sale-card small")?.textContent).toBe(
      `01.02.2026 · Käufer-Versand 5,00${nbsp}€ · Gebühren 10,00${nbsp}€`,
    );
    const saleButtons = Array.from(document.querySelectorAll(".sale-actions button")).map((b) => b.textContent);
    expect(saleButtons).toEqual(["Rückgabe erfassen", "Verkauf stornieren"]);
    expect(document.querySelector(".detail-danger button")?.textContent).toBe(" Artikel archivieren");
    expect(buttons()).toEqual(["Bearbeiten", "Weiter zu Bezahlt"]);
  });

  it("shows the shipment line and marks a returned sale", () => {
    const shipped = { ...sale("s1", "returned", 9000), shippedAt: "2026-02-03", shippingCarrier: "DHL", trackingNumber: "00340" };
    open({ article: { ...article, status: "Retourniert" }, sales: [shipped] });
    const card = document.querySelector(".sale-card");
    expect(card?.querySelector(".sale-state.returned")?.textContent).toBe("Retourniert");
    expect(card?.textContent).toContain("Versendet 03.02.2026 · DHL · 00340");
    expect(buttons()).toEqual(["Bearbeiten", "Verkauf erfassen", "Weiter zu Online"]);
  });

  it("offers an archived article only its way back to stock", async () => {
    const props = open({ article: { ...article, status: "Archiviert" } });
    expect(buttons()).toEqual(["Bearbeiten", "Weiter zu Im Bestand"]);
    expect(document.querySelector(".detail-danger")).toBeNull();
    expect(document.querySelector(".detail-heading .eyebrow")?.textContent).toBe("ARTIKEL · 2c1a5b7d");
    expect(document.querySelector(".muted")?.textContent).toBe("Noch kein Verkauf erfasst.");
    await act(async () => button("Weiter zu Im Bestand").click());
    expect(props.action).toHaveBeenCalledWith(expect.any(Function), "Status: Im Bestand");
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it("archives after the confirmation and then closes", async () => {
    const props = open({ article: { ...article, status: "Online" } });
    act(() => button("Artikel archivieren").click());
    const confirm = document.querySelector('[role="alertdialog"]');
    expect(confirm?.getAttribute("aria-label")).toBe("Archivierung bestätigen");
    await act(async () => button("Archivieren").click());
    expect(props.action).toHaveBeenCalledWith(expect.any(Function), "Artikel archiviert.");
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });
});
