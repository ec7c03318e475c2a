// Keeps the focused element in sight: wherever the focus moves (Tab, an action, a dialog opening
// or closing) and whenever a notice appears, the element must lie wholly in the window and not
// under the sticky top bar, a form's sticky footer or the notice. The page's scroll padding tells
// the browser what the top bar and the notice take of the window; what no padding knows (a form
// footer whose height follows the window, the frame's sticky error) is measured here and scrolled
// clear. Runs a frame after the focus moved, when the browser's own scroll to it is done, and
// after running slides (the drawer, the menu), whose moving boxes would give wrong positions.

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
 *  sidebar, a footer, the notice), which no scrolling brings any nearer. */
function scrollsWithContent(el: HTMLElement): boolean {
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (style.overflowY === "auto" || style.overflowY === "scroll" || style.overflowX === "auto") return true;
    if (style.position === "sticky" || style.position === "fixed") return false;
  }
  return true;
}

/** Scrolls the focused element clear of the window's edges and of the layers stuck above it. */
export function revealFocused(el: HTMLElement) {
  if (!el.isConnected || el === document.body) return;
  if (el.getClientRects().length === 0 || !scrollsWithContent(el)) return;
  el.scrollIntoView({ block: "nearest", inline: "nearest" });
  for (let round = 0; round < 3; round += 1) {
    const r = el.getBoundingClientRect();
    // The centre and points just inside the corners: a notice covers only the window's bottom right.
    const dx = Math.min(3, r.width / 2);
    const dy = Math.min(3, r.height / 2);
    const points: [number, number][] = [
      [r.left + r.width / 2, r.top + r.height / 2],
      [r.left + dx, r.top + dy],
      [r.right - dx, r.top + dy],
      [r.left + dx, r.bottom - dy],
      [r.right - dx, r.bottom - dy],
    ];
    const cover = points.map(([x, y]) => coverAt(el, x, y)).find((c) => c !== null);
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

function revealLater() {
  requestAnimationFrame(() => {
    const el = document.activeElement;
    if (!(el instanceof HTMLElement)) return;
    const running = slidesAround(el);
    if (running.length === 0) revealFocused(el);
    else
      void Promise.all(running).then(() => {
        if (document.activeElement === el) revealFocused(el);
      });
  });
}

/** Installs the watch on the focus; `notice` is the notice text, whose bar may cover the focus. */
export function useFocusInSight(notice: string) {
  useEffect(() => {
    document.addEventListener("focusin", revealLater);
    window.addEventListener("resize", revealLater);
    return () => {
      document.removeEventListener("focusin", revealLater);
      window.removeEventListener("resize", revealLater);
    };
  }, []);
  useEffect(() => {
    if (notice) revealLater();
  }, [notice]);
}
