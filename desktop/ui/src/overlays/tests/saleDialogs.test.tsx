// @vitest-environment jsdom
// The sale, shipment and return dialogs as the user meets them: messages under the fields after
// a submit and as the edits go on, what reaches onSave, titles and texts, and the draft review.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import type { Article, Draft, Sale } from "../../types";
import { mount } from "../../components/tests/dom";
import { SaleForm } from "../SaleForm";
import { ShipmentForm } from "../ShipmentForm";
import { SaleReversalDialog } from "../SaleReversalDialog";
import { DraftReview } from "../DraftReview";
import { sale as saleRecord } from "../../tests/fixtures";

const MONEY = "Betrag mit höchstens zwei Nachkommastellen eingeben.";

const article = { id: "a1", name: "Vintage Kamera", askingPriceCents: 12500 } as Article;
const sale: Sale = saleRecord({ soldAt: "2026-03-02", salePriceCents: 12500, createdAt: "2026-03-02T09:00:00+00:00" });

afterEach(() => {
  document.body.innerHTML = "";
  vi.useRealTimers();
});

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

function field(label: string): HTMLInputElement | HTMLTextAreaElement {
  const node = Array.from(document.querySelectorAll("label")).find((l) => l.textContent === label);
  if (!node) throw new Error(`no field ${label}`);
  return document.getElementById(node.htmlFor) as HTMLInputElement;
}

function errorOf(label: string): string | null {
  return field(label).closest(".field")?.querySelector(".field-error")?.textContent ?? null;
}

// Sets a value the way typing does, so that the form library sees the change event.
function type(target: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = target instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(target, value);
    target.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function button(name: string): HTMLButtonElement {
  const found = Array.from(document.querySelectorAll("button")).find((b) => b.textContent === name);
  if (!found) throw new Error(`no button ${name}`);
  return found;
}

async function click(name: string) {
  act(() => button(name).click());
  await settle();
}

describe("SaleForm", () => {
  it("opens with today's local date, the planned price and zero costs, and sends the cents", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-15T23:30:00Z"));
    const onSave = vi.fn(async () => true);
    mount(<SaleForm article={article} onSave={onSave} onClose={() => {}} busy={false} />);
    expect(document.querySelector("h2")?.textContent).toBe("Verkauf erfassen");
    expect(document.querySelector(".form-hint")?.textContent).toBe(
      "Für Vintage Kamera. Der Vorgang bleibt auch bei einer späteren Rückgabe im Verlauf.",
    );
    expect(document.querySelector(".form-hint strong")?.textContent).toBe("Vintage Kamera");
    expect(field("Verkaufsdatum ").value).toBe("2026-03-16");
    expect(
      ["Verkaufspreis", "Käufer-Versandanteil", "Plattformgebühren", "Eigener Versand", "Sonstige Verkaufskosten"].map(
        (label) => field(label).value,
      ),
    ).toEqual(["125,00", "0,00", "0,00", "0,00", "0,00"]);
    expect(document.querySelectorAll(".money-grid .money-input input")).toHaveLength(5);
    expect((document.querySelector("form") as HTMLFormElement).noValidate).toBe(true);

    type(field("Käufer-Versandanteil"), "4,5");
    type(field("Notiz "), " bar bezahlt ");
    await click("Verkauf speichern");
    expect(onSave).toHaveBeenCalledWith({
      articleId: "a1",
      soldAt: "2026-03-16",
      salePriceCents: 12500,
      buyerShippingCents: 450,
      platformFeesCents: 0,
      ownShippingCents: 0,
      otherCostsCents: 0,
      note: " bar bezahlt ",
    });
  });

  it("shows a failing field's message only after a submit, sends nothing, and follows the edits", async () => {
    const onSave = vi.fn(async () => true);
    mount(<SaleForm article={article} onSave={onSave} onClose={() => {}} busy={false} />);
    type(field("Plattformgebühren"), "1,234");
    type(field("Verkaufsdatum "), "");
    expect(errorOf("Plattformgebühren")).toBeNull();
    await click("Verkauf speichern");
    expect(onSave).not.toHaveBeenCalled();
    expect(errorOf("Plattformgebühren")).toBe(MONEY);
    expect(field("Plattformgebühren").getAttribute("aria-invalid")).toBe("true");
    expect(errorOf("Verkaufsdatum ")).toBe("Datum fehlt.");
    expect(errorOf("Verkaufspreis")).toBeNull();
    expect(field("Verkaufspreis").getAttribute("aria-invalid")).toBe("false");

    type(field("Plattformgebühren"), "1,23");
    await settle();
    expect(errorOf("Plattformgebühren")).toBeNull();
    expect(field("Plattformgebühren").getAttribute("aria-invalid")).toBe("false");
    type(field("Verkaufspreis"), "12 €");
    await settle();
    expect(errorOf("Verkaufspreis")).toBe(MONEY);
  });

  it("refuses a note beyond the core's 1000 bytes with its message, which goes when the note fits", async () => {
    const onSave = vi.fn(async () => true);
    mount(<SaleForm article={article} onSave={onSave} onClose={() => {}} busy={false} />);
    type(field("Notiz "), "ä".repeat(501));
    await click("Verkauf speichern");
    expect(onSave).not.toHaveBeenCalled();
    expect(errorOf("Notiz ")).toBe("Notiz ist zu lang (höchstens 1000 Zeichen, Umlaute zählen doppelt).");
    type(field("Notiz "), "ä".repeat(500));
    await settle();
    expect(errorOf("Notiz ")).toBeNull();
    await click("Verkauf speichern");
    expect(onSave).toHaveBeenCalledTimes(1);
  });

  it("shows the money text under an amount too large to count and sends nothing", async () => {
    const onSave = vi.fn(async () => true);
    mount(<SaleForm article={article} onSave={onSave} onClose={() => {}} busy={false} />);
    type(field("Eigener Versand"), "9".repeat(17));
    await click("Verkauf speichern");
    expect(onSave).not.toHaveBeenCalled();
    expect(errorOf("Eigener Versand")).toBe("Ungültiger Betrag.");
  });

  it("disables only its submit while busy and closes at once with what was entered", async () => {
    const onClose = vi.fn();
    mount(<SaleForm article={article} onSave={async () => true} onClose={onClose} busy />);
    expect(button("Verkauf speichern").disabled).toBe(true);
    expect(button("Abbrechen").disabled).toBe(false);
    type(field("Verkaufspreis"), "1");
    await click("Abbrechen");
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(document.querySelector(".inline-confirm")).toBeNull();
  });
});

describe("ShipmentForm", () => {
  it("opens an unshipped sale with today's local date and hands on trimmed texts", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-15T23:30:00Z"));
    const onSave = vi.fn(async () => true);
    mount(<ShipmentForm sale={sale} onSave={onSave} onClose={() => {}} busy={false} />);
    expect(document.querySelector("h2")?.textContent).toBe("Versand erfassen");
    expect(document.querySelector(".form-hint")?.textContent).toBe(
      "Das Versanddatum markiert den bezahlten Artikel als versendet. Dienst und Sendungsnummer sind optional.",
    );
    const date = field("Versanddatum") as HTMLInputElement;
    const carrier = field("Versanddienst") as HTMLInputElement;
    const tracking = field("Sendungsnummer") as HTMLInputElement;
    expect([date.value, date.type, date.required]).toEqual(["2026-03-16", "date", true]);
    expect([carrier.value, carrier.maxLength, carrier.placeholder]).toEqual(["", 80, "z. B. DHL"]);
    expect([tracking.maxLength, tracking.placeholder, tracking.autocomplete]).toEqual([120, "Optional", "off"]);
    expect(tracking.closest(".field")?.className).toBe("field field-wide");

    type(carrier, "  DHL ");
    type(tracking, " 0034 ");
    await click("Versand speichern");
    expect(onSave).toHaveBeenCalledWith("DHL", "0034", "2026-03-16");
  });

  it("opens a shipped sale as a correction with its stored data and refuses a cleared date itself", async () => {
    const onSave = vi.fn(async () => false);
    const shipped = { ...sale, shippedAt: "2026-03-04", shippingCarrier: "Hermes", trackingNumber: "H-77" };
    mount(<ShipmentForm sale={shipped} onSave={onSave} onClose={() => {}} busy={false} />);
    expect(document.querySelector("h2")?.textContent).toBe("Versand bearbeiten");
    expect([field("Versanddatum").value, field("Versanddienst").value, field("Sendungsnummer").value]).toEqual([
      "2026-03-04",
      "Hermes",
      "H-77",
    ]);
    type(field("Versanddatum"), "");
    await click("Versand speichern");
    expect(onSave).not.toHaveBeenCalled();
    expect(errorOf("Versanddatum")).toBe("Versanddatum fehlt.");
    expect(field("Versanddatum").getAttribute("aria-invalid")).toBe("true");
    type(field("Versanddatum"), "2026-03-05");
    await settle();
    expect(errorOf("Versanddatum")).toBeNull();
    await click("Versand speichern");
    expect(onSave).toHaveBeenCalledWith("Hermes", "H-77", "2026-03-05");
    expect(document.querySelector("h2")?.textContent).toBe("Versand bearbeiten");
  });

  it("refuses carrier and tracking number beyond the core's bytes with their messages, which go when they fit", async () => {
    const onSave = vi.fn(async () => true);
    mount(<ShipmentForm sale={sale} onSave={onSave} onClose={() => {}} busy={false} />);
    type(field("Versanddienst"), "ü".repeat(41));
    type(field("Sendungsnummer"), "Ö".repeat(61));
    await click("Versand speichern");
    expect(onSave).not.toHaveBeenCalled();
    expect(errorOf("Versanddienst")).toBe("Versanddienst ist zu lang (höchstens 80 Zeichen, Umlaute zählen doppelt).");
    expect(errorOf("Sendungsnummer")).toBe("Sendungsnummer ist zu lang (höchstens 120 Zeichen, Umlaute zählen doppelt).");
    type(field("Versanddienst"), ` ${"ü".repeat(40)} `);
    type(field("Sendungsnummer"), "Ö".repeat(60));
    await settle();
    expect([errorOf("Versanddienst"), errorOf("Sendungsnummer")]).toEqual([null, null]);
    await click("Versand speichern");
    expect(onSave).toHaveBeenCalledWith("ü".repeat(40), "Ö".repeat(60), expect.any(String));
  });
});

describe("SaleReversalDialog", () => {
  it.each([
    ["return", undefined, "Rückgabe erfassen", "retourniert", "Rückgabe bestätigen"],
    ["return", "return", "Rückgabe erfassen", "retourniert", "Rückgabe bestätigen"],
    ["cancel", "cancel", "Verkauf stornieren", "storniert", "Stornierung bestätigen"],
  ] as const)("in mode %s (%s given) reads its texts and hands on the note as typed", async (_m, mode, title, word, confirm) => {
    const onSave = vi.fn(async () => true);
    mount(<SaleReversalDialog mode={mode} sale={sale} onSave={onSave} onClose={() => {}} busy={false} />);
    expect(document.querySelector("h2")?.textContent).toBe(title);
    expect(document.querySelector(".dialog-body p")?.textContent).toBe(
      `Der Verkauf vom 02.03.2026 wird als ${word} markiert. Er bleibt im Verlauf und zählt nicht mehr als realisierter Umsatz.`,
    );
    const note = field("Grund oder Hinweis") as HTMLTextAreaElement;
    expect([note.rows, note.maxLength, note.placeholder]).toEqual([3, 1000, "Optional"]);
    expect(button(confirm).className).toBe("button button-danger");
    type(note, "  defekt ");
    await click(confirm);
    expect(onSave).toHaveBeenCalledWith("  defekt ");
  });

  it("confirms with an empty note and is disabled while busy", async () => {
    const onSave = vi.fn(async () => true);
    const view = mount(<SaleReversalDialog sale={sale} onSave={onSave} onClose={() => {}} busy={false} />);
    await click("Rückgabe bestätigen");
    expect(onSave).toHaveBeenCalledWith("");
    view.render(<SaleReversalDialog sale={sale} onSave={onSave} onClose={() => {}} busy />);
    expect(button("Rückgabe bestätigen").disabled).toBe(true);
  });
});

describe("DraftReview", () => {
  const draft: Draft = {
    id: "d1",
    title: "Lederjacke",
    priceCents: 123456,
    link: "https://example.org/angebot",
    platform: "",
    note: "",
    receivedAt: "2026-03-01T10:00:00+00:00",
  };

  it("shows the draft's data with dashes for what is empty and the link as text", () => {
    mount(<DraftReview draft={draft} onClose={() => {}} action={async () => true} busy={false} />);
    expect(document.querySelector(".dialog-body > p")?.textContent).toBe(
      "Dieser Entwurf wurde manuell in der Chrome-Erweiterung eingegeben. Er wird erst nach deiner Bestätigung als Artikel gespeichert.",
    );
    const rows = Array.from(document.querySelectorAll(".data-list > div")).map((row) => [
      row.querySelector("dt")?.textContent,
      row.querySelector("dd")?.textContent,
    ]);
    expect(rows).toEqual([
      ["Titel", "Lederjacke"],
      ["Preis", "1.234,56\u00a0€"],
      ["Plattform", "—"],
      ["Link", "https://example.org/angebot"],
      ["Notiz", "—"],
    ]);
    expect(document.querySelector(".data-list a")).toBeNull();
    expect(document.querySelector(".data-list dd.break")?.textContent).toBe("https://example.org/angebot");
  });

  it("saves or discards through the action with their notices and closes only on success", async () => {
    const onClose = vi.fn();
    const action = vi.fn(async () => false);
    const view = mount(<DraftReview draft={draft} onClose={onClose} action={action} busy={false} />);
    await click("Als Artikel speichern");
    expect(action).toHaveBeenLastCalledWith(expect.any(Function), "Entwurf als Artikel gespeichert.");
    expect(onClose).not.toHaveBeenCalled();

    action.mockImplementation(async () => true);
    await click(" Verwerfen");
    const confirm = document.querySelector('.inline-confirm[role="alertdialog"]');
    expect(confirm?.getAttribute("aria-label")).toBe("Entwurf verwerfen");
    expect(confirm?.querySelector("strong")?.textContent).toBe("Entwurf verwerfen?");
    expect(confirm?.querySelector("p")?.textContent).toBe("Dieser Entwurf wird aus dem Eingang entfernt.");
    view.render(<DraftReview draft={draft} onClose={onClose} action={action} busy />);
    expect(button("Als Artikel speichern").disabled).toBe(true);
    expect(button("Verwerfen").disabled).toBe(false);
    await click("Verwerfen");
    expect(action).toHaveBeenLastCalledWith(expect.any(Function), "Entwurf verworfen.");
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
