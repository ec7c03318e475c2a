// @vitest-environment jsdom
// The inline confirmation's keyboard rules: it takes the focus on its first button, gives it back
// to the asking control when it goes, and Escape inside it cancels the question only, never the
// dialog it lies in.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { Confirmation } from "../Confirmation";
import { Dialog } from "../Dialog";
import { mount } from "./dom";

afterEach(() => {
  document.body.innerHTML = "";
});

function Question({ onCancel }: { onCancel: () => void }) {
  return (
    <Confirmation className="inline-confirm" label="Entwurf verwerfen" onCancel={onCancel}>
      <strong>Entwurf verwerfen?</strong>
      <button type="button" onClick={onCancel}>
        Abbrechen
      </button>
      <button type="button">Verwerfen</button>
    </Confirmation>
  );
}

function escapeAt(el: Element) {
  act(() => {
    el.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
  });
}

describe("Confirmation", () => {
  it("takes the focus on its first button and gives it back to the asking control when it goes", () => {
    const view = mount(<button type="button">Verwerfen fragen</button>);
    const asker = view.container.querySelector("button")!;
    asker.focus();
    view.render(
      <>
        <button type="button">Verwerfen fragen</button>
        <Question onCancel={() => {}} />
      </>,
    );
    expect(document.activeElement?.textContent).toBe("Abbrechen");
    expect(document.activeElement?.closest('[role="alertdialog"]')?.getAttribute("aria-label")).toBe("Entwurf verwerfen");
    view.render(<button type="button">Verwerfen fragen</button>);
    expect(document.activeElement).toBe(asker);
  });

  it("leaves the focus alone when it has moved on by the time the question goes", () => {
    const view = mount(
      <>
        <button type="button">Verwerfen fragen</button>
        <input aria-label="Name" />
      </>,
    );
    view.container.querySelector("button")!.focus();
    view.render(
      <>
        <button type="button">Verwerfen fragen</button>
        <input aria-label="Name" />
        <Question onCancel={() => {}} />
      </>,
    );
    const name = view.container.querySelector("input")!;
    name.focus();
    view.render(
      <>
        <button type="button">Verwerfen fragen</button>
        <input aria-label="Name" />
      </>,
    );
    expect(document.activeElement).toBe(name);
  });

  it("answers Escape inside it with its cancel and leaves the dialog beneath open", () => {
    const cancel = vi.fn();
    const close = vi.fn();
    const view = mount(<Dialog title="Entwurf prüfen" onClose={close} />);
    view.render(
      <Dialog title="Entwurf prüfen" onClose={close}>
        <Question onCancel={cancel} />
      </Dialog>,
    );
    expect(document.activeElement?.textContent).toBe("Abbrechen");
    escapeAt(document.activeElement!);
    expect(cancel).toHaveBeenCalledTimes(1);
    expect(close).not.toHaveBeenCalled();
    // Outside the question, Escape is the dialog's again.
    escapeAt(document.querySelector('[aria-label="Schließen"]')!);
    expect(close).toHaveBeenCalledTimes(1);
    expect(cancel).toHaveBeenCalledTimes(1);
  });
});
