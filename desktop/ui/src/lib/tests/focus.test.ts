// @vitest-environment jsdom
// Where focusNear lands a focus whose control has gone: a place inside a layer that has gone
// stands for the layer's opener, a closing layer's own controls are no landing, a place on the top
// bar lands on the top bar or the page, a disabled opener is handed to the frame's wait, and a
// place whose boxes have all gone lands on the new screen's heading. (The document has no layout
// here, so everything counts as in sight.)
import { afterEach, describe, expect, it } from "vitest";
import { enterLayer, focusNear, onDisabledControl, placeOf, type Place } from "../focus";

afterEach(() => {
  document.body.innerHTML = "";
  onDisabledControl(null);
});

/** A frame: a top bar with two buttons and the page with a heading, a section and two buttons. */
function frame() {
  document.body.innerHTML = `
    <header><div class="top-actions"><button>Entwurf prüfen</button><button>Artikel erfassen</button></div></header>
    <main><h1>Backups &amp; Export</h1><section><button>JSON exportieren</button><button>Import prüfen</button></section></main>`;
  const button = (name: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === name)!;
  return { button, main: document.querySelector("main")! };
}

/** Opens a dialog inside `host` from the focused control; answers its box, its button and its leave. */
function dialog(host: HTMLElement, buttons: string[]) {
  const overlay = document.createElement("div");
  const box = document.createElement("div");
  box.setAttribute("role", "dialog");
  for (const name of buttons) {
    const b = document.createElement("button");
    b.textContent = name;
    box.appendChild(b);
  }
  overlay.appendChild(box);
  // First in its host: in a document without layout every control is as near as any other, and the
  // first in order wins.
  host.prepend(overlay);
  const leave = enterLayer(box, placeOf(document.activeElement));
  return { overlay, box, leave, button: (name: string) => [...box.querySelectorAll("button")].find((b) => b.textContent === name)! };
}

const focused = () => document.activeElement?.textContent;

describe("focusNear", () => {
  it("takes a place inside a layer that has gone for the place of the layer's opener, however deep", () => {
    const { button, main } = frame();
    button("Import prüfen").focus();
    const preview = dialog(main, ["Abbrechen", "Import bestätigen"]);
    preview.button("Import bestätigen").focus();
    const inner = dialog(main, ["Bestätigen"]);
    const place = placeOf(inner.button("Bestätigen"));
    inner.leave();
    inner.overlay.remove();
    preview.leave();
    preview.overlay.remove();
    expect(focusNear(place)).toBe(true);
    expect(focused()).toBe("Import prüfen");
  });

  it("never lands on a control of the layer that is leaving", () => {
    const { button, main } = frame();
    button("Import prüfen").focus();
    const from = placeOf(document.activeElement);
    // Drawn inside the section that holds its opener, as a screen draws its dialogs.
    const preview = dialog(main.querySelector("section")!, ["Abbrechen"]);
    preview.leave();
    // The opener went with the action; the closing dialog still lies in the page.
    button("Import prüfen").remove();
    expect(focusNear(from, preview.overlay)).toBe(true);
    expect(focused()).toBe("JSON exportieren");
  });

  it("lands a place on the top bar whose control has gone on the top bar, else on the page", () => {
    const { button } = frame();
    button("Entwurf prüfen").focus();
    const drafts = placeOf(document.activeElement);
    button("Entwurf prüfen").remove();
    expect(focusNear(drafts)).toBe(true);
    expect(focused()).toBe("Artikel erfassen");

    const create = placeOf(button("Artikel erfassen"));
    button("Artikel erfassen").remove();
    expect(focusNear(create)).toBe(true);
    expect(focused()).toBe("JSON exportieren");
  });

  it("hands a disabled control to the frame's wait instead of passing it over", () => {
    const { button } = frame();
    const check = button("Import prüfen");
    const place = placeOf(check) as Place;
    check.disabled = true;
    const waited: string[] = [];
    onDisabledControl((p) => (waited.push(p.el.textContent ?? ""), true));
    expect(focusNear(place)).toBe(false);
    expect(waited).toEqual(["Import prüfen"]);

    // Not waited for: the nearest control takes the focus.
    onDisabledControl(() => false);
    expect(focusNear(place)).toBe(true);
    expect(focused()).toBe("JSON exportieren");
  });

  it("lands on the new screen's heading when every box of the place has gone with its screen", () => {
    frame();
    const screen = document.createElement("div");
    screen.innerHTML = "<section><button>Weiter</button></section>";
    document.body.appendChild(screen);
    const place = placeOf(screen.querySelector("button"));
    screen.remove();
    // Not the top bar's controls: the screen the place was on is gone.
    expect(focusNear(place)).toBe(true);
    expect(document.activeElement?.tagName).toBe("H1");
  });
});
