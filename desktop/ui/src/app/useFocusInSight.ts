// Keeps the focused element in sight: wherever the focus moves (Tab, an action, a dialog opening
// or closing) and whenever a notice appears, the element must lie wholly in the window and not
// under the sticky top bar, a form's sticky footer or the notice. The page's scroll padding tells
// the browser what the top bar and the notice take of the window; what no padding knows (a form
// footer whose height follows the window, the frame's sticky error) is measured here and scrolled
// clear. Runs a frame after the focus moved, when the browser's own scroll to it is done, and
// after running slides (the drawer, the menu), whose moving boxes would give wrong positions.
// A focus that a pointer press gave moves nothing while its element is in sight: the press was
// aimed at it where it lies, and the scroll padding would pull a control near an edge from
// under the pointer. Only a focused element that is covered or outside its box is brought clear.

import { useEffect } from "react";

const GAP_PX = 8;

function stuck(el: Element): boolean {
  const position = getComputedStyle(el).position;
  return position === "sticky" || position === "fixed";
}

/** The sticky or fixed layer lying over `el` at the point, or null when `el` is on top there or
 *  what covers it does not scroll away (a layer holding `el` itself). */
function coverAt(el: HTMLElement, x: number, y: number): HTMLElement | null {
  const hit = document.elementFromPoint(x, y);
  if (!hit || el.contains(hit)) return null;
  for (let node: Element | null = hit; node && node !== document.body; node = node.parentElement) {
    if (node.contains(el)) return null;
    if (stuck(node)) return node as HTMLElement;
  }
  return null;
}

function scrollerOf(el: HTMLElement): Element {
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === "auto" || overflow === "scroll") && node.scrollHeight > node.clientHeight) return node;
  }
  return document.scrollingElement ?? document.documentElement;
}

/** True when `el` scrolls with a box; false when it rides on a stuck layer (the top bar, the
 *  sidebar, a footer, the notice), which no scrolling of the page brings any nearer. A stuck layer
 *  that scrolls within itself (the menu in a short window) is left to the browser's own scroll. */
function scrollsWithContent(el: HTMLElement): boolean {
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (style.position === "sticky" || style.position === "fixed") return false;
    if (style.overflowY === "auto" || style.overflowY === "scroll" || style.overflowX === "auto") return true;
  }
  return true;
}

/** The sticky or fixed layer over `el` at its centre or just inside its corners (a notice covers
 *  only the window's bottom right), or null when none lies there. */
function coverOf(el: HTMLElement): HTMLElement | null {
  const r = el.getBoundingClientRect();
  const dx = Math.min(3, r.width / 2);
  const dy = Math.min(3, r.height / 2);
  const points: [number, number][] = [
    [r.left + r.width / 2, r.top + r.height / 2],
    [r.left + dx, r.top + dy],
    [r.right - dx, r.top + dy],
    [r.left + dx, r.bottom - dy],
    [r.right - dx, r.bottom - dy],
  ];
  for (const [x, y] of points) {
    const cover = coverAt(el, x, y);
    if (cover) return cover;
  }
  return null;
}

/** True when `el` lies wholly inside the window and inside every box that clips it by scrolling,
 *  and no stuck layer lies over it. */
function inSight(el: HTMLElement): boolean {
  const r = el.getBoundingClientRect();
  const within = (top: number, left: number, bottom: number, right: number) =>
    r.top >= top - 0.5 && r.left >= left - 0.5 && r.bottom <= bottom + 0.5 && r.right <= right + 0.5;
  if (!within(0, 0, window.innerHeight, window.innerWidth)) return false;
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (style.overflowY === "visible" && style.overflowX === "visible") continue;
    const box = node.getBoundingClientRect();
    const top = box.top + node.clientTop;
    const left = box.left + node.clientLeft;
    if (!within(top, left, top + node.clientHeight, left + node.clientWidth)) return false;
  }
  return coverOf(el) === null;
}

/**
 * Scrolls the focused element clear of the window's edges and of the layers stuck above it.
 * `onlyWhenHidden`: leave an element that is wholly in sight where it is (a pointer's focus).
 */
export function revealFocused(el: HTMLElement, onlyWhenHidden = false) {
  if (!el.isConnected || el === document.body) return;
  if (el.getClientRects().length === 0 || !scrollsWithContent(el)) return;
  if (onlyWhenHidden && inSight(el)) return;
  el.scrollIntoView({ block: "nearest", inline: "nearest" });
  for (let round = 0; round < 3; round += 1) {
    const r = el.getBoundingClientRect();
    const cover = coverOf(el);
    if (!cover) return;
    const c = cover.getBoundingClientRect();
    // A layer that fills the window (an open menu, an overlay) is not scrolled away from.
    if (c.height > window.innerHeight / 2) return;
    const scroller = scrollerOf(el);
    const before = scroller.scrollTop;
    // A layer stuck to the top half of the scrolling box (the top bar) or to its bottom half (a footer, the notice).
    const view = scroller === document.scrollingElement ? { top: 0, bottom: window.innerHeight } : scroller.getBoundingClientRect();
    const above = c.top + c.height / 2 < (view.top + view.bottom) / 2;
    scroller.scrollTop += above ? r.top - c.bottom - GAP_PX : r.bottom - c.top + GAP_PX;
    if (scroller.scrollTop === before) return;
  }
}

/** The running slides of the boxes that hold `el` (the drawer coming in, the menu): until they
 *  end, the positions read are not where the element comes to rest. */
function slidesAround(el: Element): Promise<unknown>[] {
  if (typeof document.getAnimations !== "function") return [];
  return document
    .getAnimations()
    .filter((a) => {
      const target = (a.effect as KeyframeEffect | null)?.target;
      return target instanceof Element && target !== el && target.contains(el) && a.effect?.getComputedTiming().endTime !== Infinity;
    })
    .map((a) => a.finished.catch(() => undefined));
}

// Whether the pointer was the last thing the user used: set by a press, cleared by any key. A
// press focuses its control on the press and a label's control on the click after it, so the
// pointer stays the cause until the keyboard is used.
let byPointer = false;
const pressed = () => {
  byPointer = true;
};
const keyed = () => {
  byPointer = false;
};

/** A press on a label focuses its control on the click, and the browser then scrolls the control
 *  clear by the scroll padding however visible it is; focused a moment earlier, where it lies, it
 *  is left there (and brought clear by the watch only when it is hidden). */
function focusLabelledControl(event: MouseEvent) {
  // A click that no pointer made (Enter or Space on a button) has no count of presses.
  if (event.detail === 0 || !(event.target instanceof Element)) return;
  const control = event.target.closest("label")?.control;
  if (control instanceof HTMLElement && document.activeElement !== control) control.focus({ preventScroll: true });
}

/** Brings the focused element in sight a frame from now (after its slides), as the focus watch
 *  does when the focus moves; for a place that moves the focused element without moving the focus. */
export function keepFocusInSight() {
  const onlyWhenHidden = byPointer;
  requestAnimationFrame(() => {
    const el = document.activeElement;
    if (!(el instanceof HTMLElement)) return;
    const running = slidesAround(el);
    if (running.length === 0) revealFocused(el, onlyWhenHidden);
    else
      void Promise.all(running).then(() => {
        if (document.activeElement === el) revealFocused(el, onlyWhenHidden);
      });
  });
}

/** Installs the watch on the focus; `notice` is the notice text, whose bar may cover the focus. */
export function useFocusInSight(notice: string) {
  useEffect(() => {
    document.addEventListener("pointerdown", pressed, true);
    document.addEventListener("keydown", keyed, true);
    document.addEventListener("click", focusLabelledControl, true);
    document.addEventListener("focusin", keepFocusInSight);
    window.addEventListener("resize", keepFocusInSight);
    return () => {
      document.removeEventListener("pointerdown", pressed, true);
      document.removeEventListener("keydown", keyed, true);
      document.removeEventListener("click", focusLabelledControl, true);
      document.removeEventListener("focusin", keepFocusInSight);
      window.removeEventListener("resize", keepFocusInSight);
    };
  }, []);
  useEffect(() => {
    if (notice) keepFocusInSight();
  }, [notice]);
}
