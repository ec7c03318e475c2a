// The page's one way of moving the keyboard focus, and what it needs: the Tab stops of a box, the
// open layers, where the focus was, and a sensible control near a place whose control is gone.
//
// A focus the page gives never lets the browser scroll as it likes (the browser centres a control
// out of sight, or pulls one near an edge by the scroll padding, or scrolls a control on the sticky
// top bar into the page): the control is focused where it lies, then brought into sight only as
// far as needed, clear of the sticky layers, a frame later, when the page has settled.

import { inSight, keepScrollThroughChange, reveal, RING_PX, slidesAround } from "./sight";

/**
 * True for Tab and Shift+Tab. WebKitGTK names Shift+Tab (ISO_Left_Tab) "Unidentified", with the
 * code "Tab" and the Shift key held.
 */
export function isTabKey(event: KeyboardEvent): boolean {
  return event.key === "Tab" || event.code === "Tab";
}

/**
 * True when the focus has fallen to the page body (its control was removed, disabled or hidden),
 * or lies inside `box`, which is about to go: then it is the caller's to move. A focus elsewhere
 * was put there by the user and stays.
 */
export function focusLostOrIn(box?: Element | null): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || (box != null && box.contains(active));
}

// Everything that can take the focus by Tab; what is disabled, inert, hidden or taken out of the
// order with a negative tabindex is filtered after.
const FOCUSABLE = [
  "a[href]",
  "area[href]",
  "button",
  'input:not([type="hidden"])',
  "select",
  "textarea",
  "iframe",
  "audio[controls]",
  "video[controls]",
  "summary",
  '[contenteditable]:not([contenteditable="false"])',
  "[tabindex]",
].join(", ");

function visible(el: HTMLElement): boolean {
  return typeof el.checkVisibility === "function" ? el.checkVisibility({ visibilityProperty: true }) : true;
}

function takesTab(el: HTMLElement): boolean {
  if ((el as HTMLButtonElement).disabled || el.closest("[inert]")) return false;
  if (el.tabIndex < 0 || el.closest("fieldset:disabled")) return false;
  // Only a details element's first summary opens it.
  if (el.tagName === "SUMMARY" && el.parentElement?.querySelector(":scope > summary") !== el) return false;
  return visible(el);
}

/** True when `el` is in the document and can take the focus: not disabled, inert or hidden. */
export function usable(el: HTMLElement): boolean {
  if (!el.isConnected || (el as HTMLButtonElement).disabled || el.closest("[inert]")) return false;
  return visible(el);
}

/**
 * The elements in `box` that Tab stops at, in document order. A group of radio buttons is one
 * stop, its checked button (or its first when none is checked), as the browser takes it.
 */
export function tabStops(box: ParentNode): HTMLElement[] {
  const stops = Array.from(box.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(takesTab);
  return stops.filter((el) => {
    if (!(el instanceof HTMLInputElement) || el.type !== "radio" || el.name === "") return true;
    const group = stops.filter(
      (other): other is HTMLInputElement =>
        other instanceof HTMLInputElement && other.type === "radio" && other.name === el.name && other.form === el.form,
    );
    return el === (group.find((radio) => radio.checked) ?? group[0]);
  });
}

const FIELDS = new Set(["INPUT", "SELECT", "TEXTAREA"]);

/** Where the focus goes in a box: a marked element, else the first field (a dialog that asks for
 *  input is typed into at once), else the first element Tab stops at, which is the close button. */
export function firstFocusIn(box: HTMLElement): HTMLElement | undefined {
  const marked = Array.from(box.querySelectorAll<HTMLElement>("[autofocus]")).find(
    (el) => !(el as HTMLButtonElement).disabled && !el.closest("[inert]"),
  );
  const stops = tabStops(box);
  return marked ?? stops.find((el) => FIELDS.has(el.tagName)) ?? stops[0];
}

// The boxes of the open dialogs, oldest first; the last one is on top.
const openBoxes: HTMLElement[] = [];

// Where each layer (a dialog, a question) was opened from, kept after it has gone: a place inside
// a layer that has gone stands for the place of the control that opened it.
const openers = new WeakMap<Element, Place | null>();

/** Notes where the layer `box` was opened from. */
export function noteOpener(box: Element, opener: Place | null) {
  openers.set(box, opener);
}

/** Enters a dialog's box as the topmost open layer, opened from `opener`; the answer takes it out again. */
export function enterLayer(box: HTMLElement, opener: Place | null = null): () => void {
  noteOpener(box, opener);
  openBoxes.push(box);
  return () => {
    const index = openBoxes.indexOf(box);
    if (index >= 0) openBoxes.splice(index, 1);
  };
}

/** The box of the topmost open dialog, if any. */
export function topDialog(): HTMLElement | null {
  for (let i = openBoxes.length - 1; i >= 0; i -= 1) if (openBoxes[i].isConnected) return openBoxes[i];
  return null;
}

// How the focus came to where it is, for the watch that keeps it in sight: a press of the pointer
// (set by a press, cleared by any key; a label's control takes the focus on the click after the
// press), or the page itself (the element `given` until the user acts again), else the keyboard.
let byPointer = false;
let given: HTMLElement | null = null;
// Where the page stood when the pointer went down, until it comes up again.
let pressedAt: { x: number; y: number } | null = null;

/** For the watch: the user pressed the pointer. */
export function notePress() {
  byPointer = true;
  given = null;
  pressedAt = { x: window.scrollX, y: window.scrollY };
}

/** For the watch: the pointer came up. */
export function noteRelease() {
  pressedAt = null;
}

/** For the watch, when a press has focused a control: the browser may have scrolled the page to
 *  it on the press (it does so for a select near the top bar, pulling it clear by the scroll
 *  padding); the press was aimed at the control where it lay, so the page goes back. */
export function keepPressedPlace() {
  if (pressedAt && (window.scrollX !== pressedAt.x || window.scrollY !== pressedAt.y)) {
    window.scrollTo(pressedAt.x, pressedAt.y);
  }
}

/** For the watch: the user pressed a key. */
export function noteKey() {
  byPointer = false;
  given = null;
}

/** True while the focus is where the page put it, not yet moved by the user. */
export function givenByPage(el: EventTarget | null): boolean {
  return el !== null && el === given;
}

function revealNow(el: HTMLElement, mode: "keyboard" | "pointer" | "page") {
  // The ring shows only after keyboard use.
  const ring = el.matches(":focus-visible") ? RING_PX : 0;
  if (mode === "keyboard") reveal(el, false, ring);
  // A focus that the page gave is left where it lies while it is in sight with its ring; the
  // user's view is the user's.
  else if (mode === "page") reveal(el, true, ring);
  // A press was aimed at its control where it lies: brought clear only when it is covered or cut.
  else reveal(el, true);
}

/** Brings the focused element in sight a frame from now (after its slides), by how the focus
 *  came there; for the focus watch, and for a place that moves the focused element without
 *  moving the focus. */
export function keepFocusInSight() {
  const active = document.activeElement;
  const mode = givenByPage(active) ? "page" : byPointer ? "pointer" : "keyboard";
  requestAnimationFrame(() => {
    const el = document.activeElement;
    if (!(el instanceof HTMLElement)) return;
    const running = slidesAround(el);
    if (running.length === 0) revealNow(el, mode);
    else
      void Promise.all(running).then(() => {
        if (document.activeElement === el) revealNow(el, mode);
      });
  });
}

/**
 * The one way the page moves the focus: to `el` where it lies, then, a frame later, brought into
 * sight only as far as needed. Answers whether `el` has the focus now.
 */
export function moveFocus(el: HTMLElement | null | undefined): boolean {
  if (!el || !el.isConnected) return false;
  given = el;
  if (document.activeElement !== el) el.focus({ preventScroll: true });
  if (document.activeElement !== el) {
    given = null;
    return false;
  }
  keepFocusInSight();
  return true;
}

/** Where a control was: the control, the boxes around it up to its layer or the page, its key
 *  (to find it again when it was drawn anew) and its box in the document. */
export interface Place {
  el: HTMLElement;
  trail: HTMLElement[];
  key: string | null;
  top: number;
  left: number;
  bottom: number;
  right: number;
}

// The boxes a place's search for a neighbour stops at: the page, a dialog, the sidebar, the top bar.
const BOUNDARY = 'main, [role="dialog"], aside, header, .notice';

/** The place of `el`, or null for none or the body. */
export function placeOf(el: Element | null): Place | null {
  if (!(el instanceof HTMLElement) || el === document.body || !el.isConnected) return null;
  const trail: HTMLElement[] = [];
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    trail.push(node);
    if (node.matches(BOUNDARY)) break;
  }
  const r = el.getBoundingClientRect();
  return {
    el,
    trail,
    key: el.dataset.focusKey ?? null,
    top: r.top + window.scrollY,
    left: r.left + window.scrollX,
    bottom: r.bottom + window.scrollY,
    right: r.right + window.scrollX,
  };
}

/** The candidate lying nearest to the place, rows apart counting double; the first on a tie. */
function nearest(candidates: HTMLElement[], place: Place | null): HTMLElement | undefined {
  if (!place) return candidates[0];
  let best: HTMLElement | undefined;
  let bestScore = Infinity;
  for (const el of candidates) {
    const r = el.getBoundingClientRect();
    const top = r.top + window.scrollY;
    const left = r.left + window.scrollX;
    const dy = Math.max(0, place.top - (top + r.height), top - place.bottom);
    const dx = Math.max(0, place.left - (left + r.width), left - place.right);
    const score = 4 * dy * dy + dx * dx;
    if (score < bestScore) {
      best = el;
      bestScore = score;
    }
  }
  return best;
}

/** The current screen's heading, which takes the focus only from the program, never from Tab. */
export function pageHeading(): HTMLElement | null {
  const target = document.querySelector<HTMLElement>("main h1") ?? document.querySelector<HTMLElement>("main");
  if (target && !target.hasAttribute("tabindex")) target.tabIndex = -1;
  return target;
}

/** The place that stands for `place`: itself, or, while it lay inside a layer that has gone, the
 *  place of that layer's opener (the outermost layer gone, and again for an opener inside a layer
 *  that has gone too). */
function throughGoneLayers(place: Place): Place {
  for (let hops = 0; hops < 8; hops += 1) {
    const gone = [...place.trail].reverse().find((box) => !box.isConnected && openers.has(box));
    const opener = gone ? openers.get(gone) : null;
    if (!opener) return place;
    place = opener;
  }
  return place;
}

// Asked before a disabled control is passed over: true when the frame's rescue takes its place to
// give it the focus back once the control can take it again, or to hand it on then.
let waitsForControl: ((place: Place) => boolean) | null = null;

/** For the frame's rescue: installs its wait for a disabled control. */
export function onDisabledControl(wait: ((place: Place) => boolean) | null) {
  waitsForControl = wait;
}

/**
 * Gives the focus back to a place: to its control while it can take the focus (or to the control
 * drawn anew under its key), else to the control in sight nearest to it in the nearest box around
 * it that is still there (its list, its section, its layer, the top bar, then the page), else to
 * the topmost layer's first control or the page's heading. A place inside a layer that has gone
 * counts as the place of the layer's opener. A control disabled now (while its own action runs, or
 * until the change that closes its layer has enabled it) is waited for by the frame's rescue, not
 * passed over. A place whose boxes have all gone was on a screen that is gone, and the new screen
 * is read from its heading. With no place, the first control in sight. Inside the topmost open
 * dialog only, while one is open. `leaving`: a layer on its way out, still in the document, which
 * hides nothing and whose controls are not candidates. A scroll that the page's passing shortness
 * clamped meanwhile is given back after the change. Answers whether the focus moved.
 */
export function focusNear(place: Place | null, leaving: Element | null = null): boolean {
  keepScrollThroughChange();
  const layer = topDialog();
  const allowed = (el: HTMLElement) => usable(el) && (!layer || layer.contains(el)) && !leaving?.contains(el);
  if (place) place = throughGoneLayers(place);
  if (place && allowed(place.el)) return moveFocus(place.el);
  if (place?.key) {
    const again = document.querySelector<HTMLElement>(`[data-focus-key="${CSS.escape(place.key)}"]`);
    if (again && allowed(again)) return moveFocus(again);
  }
  if (place && place.el.isConnected && (place.el as HTMLButtonElement).disabled && waitsForControl?.(place)) return false;
  const main = document.querySelector<HTMLElement>("main");
  const scope = layer ?? document.body;
  const boxes = place ? place.trail.filter((box) => box.isConnected && scope.contains(box)) : [layer ?? main].filter((box) => box !== null);
  // A place beside the page (the top bar, the sidebar) whose own box has nothing left in sight
  // goes on to the page.
  if (!layer && main && boxes.length > 0 && !boxes.some((box) => box.contains(main))) boxes.push(main);
  for (const box of boxes) {
    const near = nearest(tabStops(box).filter((el) => allowed(el) && inSight(el, 0, leaving)), place);
    if (near) return moveFocus(near);
  }
  return moveFocus(layer ? firstFocusIn(layer) : pageHeading());
}

/**
 * Keeps Tab and Shift+Tab inside `box`: from its last stop to its first and back, and from
 * anywhere outside it (the focus fell to the body) into it. Returns true when it moved the focus,
 * after which the caller's event must do nothing more.
 */
export function holdTab(box: HTMLElement, event: KeyboardEvent): boolean {
  if (!isTabKey(event) || event.altKey || event.ctrlKey || event.metaKey) return false;
  const stops = tabStops(box);
  const active = document.activeElement;
  if (stops.length === 0) {
    event.preventDefault();
    return true;
  }
  const first = stops[0];
  const last = stops[stops.length - 1];
  let target: HTMLElement | null = null;
  if (!(active instanceof HTMLElement) || !box.contains(active)) target = event.shiftKey ? last : first;
  else if (event.shiftKey && active === first) target = last;
  else if (!event.shiftKey && active === last) target = first;
  else if (!stops.includes(active)) {
    // A heading or box focused by the program: the next stop in the document's order, or round.
    const follows = (el: HTMLElement) => Boolean(active.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
    target = event.shiftKey
      ? ([...stops].reverse().find((el) => !follows(el)) ?? last)
      : (stops.find(follows) ?? first);
  }
  if (!target) return false;
  event.preventDefault();
  moveFocus(target);
  return true;
}

/** Gives the focus to the first field of `form`, in the form's order, named among `names` (the
 *  fields a check refused); the form library's own focus would let the browser scroll. */
export function focusFirstField(form: HTMLFormElement | null, names: readonly string[]): boolean {
  const field = Array.from(form?.elements ?? []).find(
    (el): el is HTMLElement => el instanceof HTMLElement && names.includes((el as HTMLInputElement).name),
  );
  return moveFocus(field);
}
