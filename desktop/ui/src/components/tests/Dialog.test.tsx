// @vitest-environment jsdom
// The dialog's focus rules: the first field (else the first control) focused, Tab kept inside,
// Escape and the backdrop close it, the focus goes back, and of stacked dialogs only the topmost
// answers Escape; the frame's error shown in the topmost open dialog.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, type ReactNode } from "react";
import { Dialog } from "../Dialog";
import { FrameErrorProvider, useFrameErrorHold } from "../FrameError";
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
  it("wraps Tab at both ends and skips disabled controls", () => {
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
    expect(label()).toBe("Name");
    document.querySelector<HTMLElement>('[aria-label="Schließen"]')!.focus();
    press("Tab", true);
    expect(label()).toBe("Speichern");
    press("Tab");
    expect(label()).toBe("Schließen");
  });

  it("takes WebKitGTK's Shift+Tab, a key named Unidentified with the code Tab, as Shift+Tab", () => {
    opener();
    mount(
      <Dialog title="Test" onClose={() => {}}>
        <button type="button">Speichern</button>
      </Dialog>,
    );
    document.querySelector<HTMLElement>('[aria-label="Schließen"]')!.focus();
    act(() => {
      document.dispatchEvent(
        new KeyboardEvent("keydown", { key: "Unidentified", code: "Tab", shiftKey: true, bubbles: true, cancelable: true }),
      );
    });
    expect(label()).toBe("Speichern");
  });

  // Each row: what follows the close button in the box, and the stop Shift+Tab from the close
  // button reaches (the last one Tab can reach).
  const lastStopCases: [string, ReactNode, string][] = [
    ["a link", <><button type="button">Bearbeiten</button><a href="https://example.org/">Angebot öffnen</a></>, "Angebot öffnen"],
    ["a summary", <details><summary>Mehr</summary></details>, "Mehr"],
    ["an element with tabindex 0", <div tabIndex={0} aria-label="Leiste" />, "Leiste"],
    ["a link without address and tabindex -1 are passed over", <><button type="button">Zurück</button><a>Kein Link</a><span tabIndex={-1}>Text</span></>, "Zurück"],
    ["an inert part is passed over", <><button type="button">Zurück</button><div inert><a href="#x">Dahinter</a></div></>, "Zurück"],
    ["a hidden input is passed over", <><button type="button">Zurück</button><input type="hidden" /></>, "Zurück"],
  ];
  it.each(lastStopCases)("wraps Tab over every stop: %s", (_name, children, last) => {
    opener();
    mount(
      <Dialog title="Test" onClose={() => {}}>
        {children}
      </Dialog>,
    );
    document.querySelector<HTMLElement>('[aria-label="Schließen"]')!.focus();
    press("Tab", true);
    expect(label()).toBe(last);
    press("Tab");
    expect(label()).toBe("Schließen");
  });

  it("brings a focus that fell out of the box back in on Tab", () => {
    opener();
    mount(
      <Dialog title="Test" onClose={() => {}}>
        <a href="https://example.org/">Angebot öffnen</a>
      </Dialog>,
    );
    (document.activeElement as HTMLElement).blur();
    press("Tab", true);
    expect(label()).toBe("Angebot öffnen");
    (document.activeElement as HTMLElement).blur();
    press("Tab");
    expect(label()).toBe("Schließen");
  });

  // What the dialog holds, and what has the focus when it opens.
  const firstFocusCases: [string, ReactNode, string][] = [
    [
      "a dialog that asks for input: its first field",
      <>
        <p>Text</p>
        <input aria-label="Name der Ansicht" />
        <button type="button">Speichern</button>
      </>,
      "Name der Ansicht",
    ],
    [
      "a text area after a button counts as the first field",
      <>
        <button type="button">Zurück</button>
        <textarea aria-label="Notiz" />
      </>,
      "Notiz",
    ],
    [
      "a disabled field is passed over",
      <>
        <input aria-label="Gesperrt" disabled />
        <select aria-label="Status" />
      </>,
      "Status",
    ],
    [
      "no field: the close button",
      <>
        <p>Text</p>
        <button type="button">Als Artikel speichern</button>
      </>,
      "Schließen",
    ],
  ];
  it.each(firstFocusCases)("focuses on opening %s", (_case, children, expected) => {
    opener();
    mount(
      <Dialog title="Test" onClose={() => {}}>
        {children}
      </Dialog>,
    );
    expect(label()).toBe(expected);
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

  it("closes only the topmost of stacked dialogs on Escape, then the one below on the next", () => {
    opener();
    const drawer = vi.fn();
    const shipment = vi.fn();
    const stack = (withShipment: boolean) => (
      <>
        <Dialog title="Artikeldetails" drawer onClose={drawer} />
        {withShipment && <Dialog title="Versand erfassen" onClose={shipment} />}
      </>
    );
    const view = mount(stack(true));
    press("Escape");
    expect(shipment).toHaveBeenCalledTimes(1);
    expect(drawer).not.toHaveBeenCalled();
    view.render(stack(false));
    press("Escape");
    expect(drawer).toHaveBeenCalledTimes(1);
    expect(shipment).toHaveBeenCalledTimes(1);
    view.unmount();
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

// The frame's side: its error text, and whether it would show its own banner (no dialog open).
function Frame({ error, onClear, children }: { error: string; onClear: () => void; children?: ReactNode }) {
  const { hold, dialogOpen } = useFrameErrorHold(error, onClear);
  return (
    <FrameErrorProvider value={hold}>
      <p className="frame-banner">{dialogOpen ? "" : error}</p>
      {children}
    </FrameErrorProvider>
  );
}

describe("Dialog with the frame's error", () => {
  const alerts = () => [...document.querySelectorAll('[role="alert"]')].map((el) => el.textContent);
  const errorIn = (title: string) => {
    const box = [...document.querySelectorAll(".dialog")].find((b) => b.querySelector("h2")?.textContent === title);
    return box?.querySelector('.dialog-error[role="alert"]')?.textContent ?? null;
  };
  const banner = () => document.querySelector(".frame-banner")!.textContent;

  it("shows it in the topmost open dialog only, and in the frame again once all are closed", () => {
    const stack = (shipment: boolean, drawer = true) => (
      <Frame error="Dieser Statuswechsel ist nicht erlaubt." onClear={() => {}}>
        {drawer && <Dialog title="Artikeldetails" drawer onClose={() => {}} />}
        {shipment && <Dialog title="Versand erfassen" onClose={() => {}} />}
      </Frame>
    );
    const view = mount(stack(true));
    expect(errorIn("Versand erfassen")).toBe("Dieser Statuswechsel ist nicht erlaubt.");
    expect(errorIn("Artikeldetails")).toBeNull();
    expect(alerts()).toEqual(["Dieser Statuswechsel ist nicht erlaubt."]);
    expect(banner()).toBe("");

    view.render(stack(false));
    expect(errorIn("Artikeldetails")).toBe("Dieser Statuswechsel ist nicht erlaubt.");
    view.render(stack(false, false));
    expect(alerts()).toEqual([]);
    expect(banner()).toBe("Dieser Statuswechsel ist nicht erlaubt.");
    view.unmount();
  });

  it("clears it from its close button and keeps the focus inside the box", () => {
    opener();
    const onClear = vi.fn();
    const view = mount(
      <Frame error="Ansicht ist ungültig." onClear={onClear}>
        <Dialog title="Ansicht speichern" onClose={() => {}}>
          <input aria-label="Name der Ansicht" />
        </Dialog>
      </Frame>,
    );
    const close = document.querySelector<HTMLButtonElement>('.dialog-error [aria-label="Fehler schließen"]')!;
    close.focus();
    act(() => close.click());
    expect(onClear).toHaveBeenCalledTimes(1);
    expect(document.querySelector(".dialog")!.contains(document.activeElement)).toBe(true);
    view.unmount();
  });

  it("shows nothing without a frame", () => {
    mount(<Dialog title="Test" onClose={() => {}} />);
    expect(document.querySelector(".dialog-error")).toBeNull();
  });
});
