// @vitest-environment jsdom
// The dialog's focus rules: first control focused, Tab kept inside, Escape and the backdrop
// close it, the focus goes back, and stacked dialogs each close on Escape.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { Dialog } from "../Dialog";
import { mount, press } from "./dom";

afterEach(() => {
  document.body.innerHTML = "";
});

function opener(): HTMLButtonElement {
  const button = document.createElement("button");
  button.textContent = "Öffnen";
  document.body.appendChild(button);
  button.focus();
  return button;
}

const label = () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent;

describe("Dialog", () => {
  it("focuses the first control, wraps Tab at both ends and skips disabled controls", () => {
    opener();
    mount(
      <Dialog title="Test" onClose={() => {}}>
        <input aria-label="Name" />
        <button type="button">Speichern</button>
        <button type="button" disabled>
          Gesperrt
        </button>
      </Dialog>,
    );
    expect(label()).toBe("Schließen");
    press("Tab", true);
    expect(label()).toBe("Speichern");
    press("Tab");
    expect(label()).toBe("Schließen");
  });

  it("calls the newest onClose on Escape and gives the focus back when it closes", () => {
    const button = opener();
    const first = vi.fn();
    const second = vi.fn();
    const view = mount(<Dialog title="Test" onClose={first} />);
    view.render(<Dialog title="Test" onClose={second} />);
    press("Escape");
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    view.unmount();
    expect(document.activeElement).toBe(button);
  });

  it("closes every stacked dialog on one Escape", () => {
    opener();
    const drawer = vi.fn();
    const shipment = vi.fn();
    mount(
      <>
        <Dialog title="Artikeldetails" drawer onClose={drawer} />
        <Dialog title="Versand erfassen" onClose={shipment} />
      </>,
    );
    press("Escape");
    expect(drawer).toHaveBeenCalledTimes(1);
    expect(shipment).toHaveBeenCalledTimes(1);
  });

  it("closes on a press on the backdrop but not on one inside the box", () => {
    const onClose = vi.fn();
    const view = mount(<Dialog title="Test" onClose={onClose} wide />);
    const overlay = view.container.querySelector(".overlay")!;
    const box = view.container.querySelector(".dialog")!;
    expect(box.className).toBe("dialog dialog-wide");
    act(() => {
      box.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onClose).not.toHaveBeenCalled();
    act(() => {
      overlay.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stops listening once closed", () => {
    const onClose = vi.fn();
    mount(<Dialog title="Test" onClose={onClose} />).unmount();
    press("Escape");
    expect(onClose).not.toHaveBeenCalled();
  });
});
