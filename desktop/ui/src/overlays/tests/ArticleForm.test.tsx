// @vitest-environment jsdom
// The article form in a document: the name has the focus, a failed submit shows its message and
// moves the focus to the first invalid field without sending, the second check's message stands
// under the name, an edit keeps the stored status, and unsaved edits ask before closing.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import type { Article, ArticleInput } from "../../types";
import { ArticleForm } from "../ArticleForm";
import { mount, press } from "../../components/tests/dom";
import { article as articleRecord } from "../../tests/fixtures";

afterEach(() => {
  document.body.innerHTML = "";
});

const stored: Article = articleRecord({
  id: "7d6b5e4f-0f8e-4c3e-9a21-2c1a5b7d3a2b",
  name: "Tischlampe",
  category: "Wohnen",
  platform: "Vinted",
  sourceUrl: "https://example.org/lampe",
  sku: "L-3",
  status: "Pausiert",
  askingPriceCents: 2500,
  purchasePriceCents: 800,
  createdAt: "2026-01-10T09:00:00+00:00",
  updatedAt: "2026-01-10T09:00:00+00:00",
});

function field(label: string): HTMLInputElement {
  const element = Array.from(document.querySelectorAll("label")).find((l) => l.textContent?.trim() === label);
  const control = element?.htmlFor ? document.getElementById(element.htmlFor) : null;
  if (!control) throw new Error(`no field ${label}`);
  return control as HTMLInputElement;
}

// Async: after a failed submit the form checks each edit again, and that check is a promise.
async function type(label: string, value: string) {
  const input = field(label);
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), "value")?.set;
  await act(async () => {
    setter?.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function submit() {
  await act(async () => {
    document.querySelector<HTMLFormElement>("form.entry-form")?.requestSubmit();
  });
}

const messageUnder = (label: string) => field(label).closest(".field")?.querySelector(".field-error")?.textContent ?? null;
const button = (text: string) =>
  Array.from(document.querySelectorAll("button")).find((b) => b.textContent?.trim() === text) ?? null;

function open(article?: Article) {
  const onSave = vi.fn(async (_input: ArticleInput) => true);
  const onClose = vi.fn();
  mount(<ArticleForm article={article} platforms={["Vinted"]} onSave={onSave} onClose={onClose} busy={false} />);
  return { onSave, onClose };
}

describe("ArticleForm", () => {
  it("opens with the name focused and sends a new article in stock", async () => {
    const { onSave } = open();
    expect(document.activeElement).toBe(field("Name"));
    expect(document.querySelector(".form-footer .form-hint")?.textContent).toBe("Startet im Bestand");
    await type("Name", "  Vase ");
    await type("Geplanter Verkaufspreis", "12,5");
    await submit();
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(onSave.mock.calls[0][0]).toMatchObject({ name: "Vase", status: "Im Bestand", askingPriceCents: 1250 });
  });

  it("shows the name's message, focuses it and sends nothing; the message follows the edits", async () => {
    const { onSave } = open();
    await type("Name", "   ");
    await type("Einkaufspreis", "1.234,50");
    await submit();
    expect(onSave).not.toHaveBeenCalled();
    expect(messageUnder("Name")).toBe("Name fehlt.");
    expect(messageUnder("Einkaufspreis")).toBe("Betrag mit höchstens zwei Nachkommastellen eingeben.");
    expect(field("Name").getAttribute("aria-invalid")).toBe("true");
    expect(document.activeElement).toBe(field("Name"));
    await type("Name", "Vase");
    expect(messageUnder("Name")).toBeNull();
    expect(field("Name").hasAttribute("aria-invalid")).toBe(false);
    expect(messageUnder("Einkaufspreis")).not.toBeNull();
  });

  it("focuses the first failing field when the name passes", async () => {
    const { onSave } = open();
    await type("Name", "Vase");
    await type("Quell- oder Angebotslink", "example.org");
    await type("Verpackung", "-1");
    await submit();
    expect(onSave).not.toHaveBeenCalled();
    expect(messageUnder("Quell- oder Angebotslink")).toBe("Bitte eine gültige Webadresse eingeben.");
    expect(document.activeElement).toBe(field("Quell- oder Angebotslink"));
  });

  it("refuses an amount above one billion euros with the message under the name", async () => {
    const { onSave } = open();
    await type("Name", "Vase");
    await type("Sonstige Kosten", "1000000001");
    await submit();
    expect(onSave).not.toHaveBeenCalled();
    expect(messageUnder("Sonstige Kosten")).toBeNull();
    expect(messageUnder("Name")).toBe("Bitte Eingaben prüfen.");
    expect(document.activeElement).toBe(field("Name"));
    await type("Sonstige Kosten", "1000000000");
    expect(messageUnder("Name")).toBeNull();
    await submit();
    expect(onSave).toHaveBeenCalledTimes(1);
  });

  it("refuses texts of umlauts beyond the core's bytes with their messages, which go when they fit", async () => {
    const { onSave } = open();
    await type("Name", "ä".repeat(100));
    await type("Kategorie", "ü".repeat(60));
    await submit();
    expect(onSave).not.toHaveBeenCalled();
    expect(messageUnder("Name")).toBe("Name ist zu lang (höchstens 160 Zeichen, Umlaute zählen doppelt).");
    expect(messageUnder("Kategorie")).toBe("Kategorie ist zu lang (höchstens 80 Zeichen, Umlaute zählen doppelt).");
    expect(field("Kategorie").getAttribute("aria-invalid")).toBe("true");
    await type("Name", "ä".repeat(80));
    await type("Kategorie", "ü".repeat(40));
    expect([messageUnder("Name"), messageUnder("Kategorie")]).toEqual([null, null]);
    await submit();
    expect(onSave.mock.calls[0][0]).toMatchObject({ name: "ä".repeat(80), category: "ü".repeat(40) });
  });

  it("edits an article with its stored status and values", async () => {
    const { onSave } = open(stored);
    expect(document.querySelector(".dialog-header h2")?.textContent).toBe("Artikel bearbeiten");
    expect(document.querySelector(".form-footer .form-hint")?.textContent).toBe("Status: Pausiert");
    expect(field("Plattform").value).toBe("Vinted");
    expect(Array.from(field("Plattform").querySelectorAll("option")).filter((o) => o.value === "Vinted")).toHaveLength(1);
    expect(field("Geplanter Verkaufspreis").value).toBe("25,00");
    await type("Name", "Tischlampe grün");
    await submit();
    expect(onSave.mock.calls[0][0]).toEqual({
      name: "Tischlampe grün",
      category: "Wohnen",
      platform: "Vinted",
      sourceUrl: "https://example.org/lampe",
      sku: "L-3",
      notes: "",
      status: "Pausiert",
      purchasedAt: "",
      listedAt: "",
      askingPriceCents: 2500,
      purchasePriceCents: 800,
      purchaseShippingCents: 0,
      preparationCents: 0,
      packagingCents: 0,
      otherCostsCents: 0,
    });
  });

  it("closes an unchanged form at once and asks before dropping edits", async () => {
    const first = open(stored);
    press("Escape");
    expect(first.onClose).toHaveBeenCalledTimes(1);
    document.body.innerHTML = "";

    const { onClose } = open(stored);
    await type("Notizen", "Schirm leicht eingedrückt");
    act(() => button("Abbrechen")?.click());
    expect(onClose).not.toHaveBeenCalled();
    const confirm = document.querySelector('[role="alertdialog"]');
    expect(confirm?.getAttribute("aria-label")).toBe("Ungespeicherte Änderungen");
    act(() => button("Weiter bearbeiten")?.click());
    expect(document.querySelector('[role="alertdialog"]')).toBeNull();
    press("Escape");
    act(() => button("Verwerfen")?.click());
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
