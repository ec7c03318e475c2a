// @vitest-environment jsdom
// The inline confirmation's keyboard rules: it takes the focus on its first button, gives it back
// to the asking control when it goes, and inside a dialog it holds the keyboard: Tab goes round
// its buttons and Escape, wherever the focus is, cancels the question only, never the dialog.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { Confirmation } from "../Confirmation";
import { Dialog } from "../Dialog";
import { mount, press } from "./dom";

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

  it("inside a dialog holds the keyboard: the rest of the box is inert, Tab goes round it, Escape anywhere cancels it only", () => {
    const cancel = vi.fn();
    const close = vi.fn();
    const form = (question: boolean) => (
      <Dialog title="Artikel erfassen" onClose={close}>
        <form>
          <input aria-label="Name" />
          <button type="submit">Artikel speichern</button>
        </form>
        {question && <Question onCancel={cancel} />}
      </Dialog>
    );
    const view = mount(form(false));
    const name = view.container.querySelector("input")!;
    name.focus();
    view.render(form(true));
    expect(document.activeElement?.textContent).toBe("Abbrechen");
    expect(view.container.querySelector("form")!.closest("[inert]")).not.toBeNull();
    expect(document.querySelector('[aria-label="Schließen"]')!.closest("[inert]")).not.toBeNull();

    // (jsdom moves no focus on Tab by itself: only the wraps at the ends are the question's.)
    press("Tab", true);
    expect(document.activeElement?.textContent).toBe("Verwerfen");
    press("Tab");
    expect(document.activeElement?.textContent).toBe("Abbrechen");

    escapeAt(document.activeElement!);
    // The focus fallen to the body (a press on the inert part): Escape is still the question's.
    (document.activeElement as HTMLElement).blur();
    escapeAt(document.body);
    expect(cancel).toHaveBeenCalledTimes(2);
    expect(close).not.toHaveBeenCalled();

    // Gone: the box is usable again, the focus is back on the field that asked, Escape is the dialog's.
    view.render(form(false));
    expect(view.container.querySelector("[inert]")).toBeNull();
    expect(document.activeElement).toBe(name);
    escapeAt(name);
    expect(close).toHaveBeenCalledTimes(1);
  });
});
