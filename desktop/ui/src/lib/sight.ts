// Whether an element lies in the user's view, and the least scroll that brings it there: wholly in
// the window and in every box that clips it, clear of the layers stuck over the page (the sticky
// top bar, a form's sticky footer, the notice, the frame's sticky error) and of every edge by a
// gap. The scroll is measured here rather than left to the page's scroll padding, which the
// browser's own scroll to an element honours in one engine and not in the other.

const GAP_PX = 8;

/** How far the focus ring reaches outside its element: 3 px of outline 3 px away. */
export const RING_PX = 6;

function stuck(style: CSSStyleDeclaration): boolean {
  return style.position === "sticky" || style.position === "fixed";
}

/** True when `node`, of the given style, scrolls its content up and down now. */
function scrolls(node: Element, style: CSSStyleDeclaration): boolean {
  return (style.overflowY === "auto" || style.overflowY === "scroll") && node.scrollHeight > node.clientHeight;
}

/** The sticky or fixed layer lying over `el` at the point, or null when `el` is on top there or
 *  what covers it does not scroll away (a layer holding `el` itself). */
function coverAt(el: HTMLElement, x: number, y: number, leaving: Element | null): HTMLElement | null {
  // A document without layout (a test's) has nothing stuck over anything.
  if (typeof document.elementFromPoint !== "function") return null;
  const hit = leaving
    ? (document.elementsFromPoint(x, y).find((node) => !leaving.contains(node)) ?? null)
    : document.elementFromPoint(x, y);
  if (!hit || el.contains(hit)) return null;
  for (let node: Element | null = hit; node && node !== document.body; node = node.parentElement) {
    if (node.contains(el)) return null;
    if (stuck(getComputedStyle(node))) return node as HTMLElement;
  }
  return null;
}

/** The boxes whose scrolling moves `el`, innermost first: up to the layer stuck over the page that
 *  holds it (the open menu scrolls within itself), else up to the document's scroller. */
function scrollersOf(el: HTMLElement): Element[] {
  const boxes: Element[] = [];
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (scrolls(node, style)) boxes.push(node);
    if (stuck(style)) return boxes;
  }
  boxes.push(document.scrollingElement ?? document.documentElement);
  return boxes;
}

/** The part of the window that a scroller shows, top and bottom. */
function viewOf(scroller: Element): { top: number; bottom: number } {
  if (scroller === document.scrollingElement || scroller === document.documentElement) return { top: 0, bottom: window.innerHeight };
  const box = scroller.getBoundingClientRect();
  const top = box.top + scroller.clientTop;
  return { top, bottom: top + scroller.clientHeight };
}

/** True when `el` scrolls with a box; false when it rides on a stuck layer (the top bar, the
 *  sidebar, a footer, the notice), which no scrolling of the page brings any nearer. A stuck layer
 *  that scrolls within itself (the menu in a short window) scrolls its own entries. */
function scrollsWithContent(el: HTMLElement): boolean {
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (scrolls(node, style)) return true;
    if (stuck(style)) return false;
    if (style.overflowY === "auto" || style.overflowY === "scroll" || style.overflowX === "auto") return true;
  }
  return true;
}

/** The sticky or fixed layer over `el`, grown by `margin` on every side, at its centre or just
 *  inside its corners (a notice covers only the window's bottom right), or null when none lies
 *  there; `leaving` (a layer on its way out) covers nothing. */
function coverOf(el: HTMLElement, margin = 0, leaving: Element | null = null): HTMLElement | null {
  const r = el.getBoundingClientRect();
  const left = r.left - margin;
  const top = r.top - margin;
  const right = r.right + margin;
  const bottom = r.bottom + margin;
  const dx = Math.min(3, (right - left) / 2);
  const dy = Math.min(3, (bottom - top) / 2);
  const points: [number, number][] = [
    [(left + right) / 2, (top + bottom) / 2],
    [left + dx, top + dy],
    [right - dx, top + dy],
    [left + dx, bottom - dy],
    [right - dx, bottom - dy],
  ];
  for (const [x, y] of points) {
    const cover = coverAt(el, x, y, leaving);
    if (cover) return cover;
  }
  return null;
}

/** True when `el`, grown by `margin` on every side (its focus ring), lies wholly inside the
 *  window and inside every box that clips it, and no stuck layer lies over it but `leaving`. */
export function inSight(el: HTMLElement, margin = 0, leaving: Element | null = null): boolean {
  const r = el.getBoundingClientRect();
  const within = (top: number, left: number, bottom: number, right: number) =>
    r.top - margin >= top - 0.5 &&
    r.left - margin >= left - 0.5 &&
    r.bottom + margin <= bottom + 0.5 &&
    r.right + margin <= right + 0.5;
  if (!within(0, 0, window.innerHeight, window.innerWidth)) return false;
  for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (style.overflowY === "visible" && style.overflowX === "visible") continue;
    const box = node.getBoundingClientRect();
    const top = box.top + node.clientTop;
    const left = box.left + node.clientLeft;
    if (!within(top, left, top + node.clientHeight, left + node.clientWidth)) return false;
  }
  return coverOf(el, margin, leaving) === null;
}

/** Scrolls each box holding `el` the least that leaves the gap between it and the box's edges,
 *  where the box can scroll that far and `el` fits; the nearest edge wins, nothing is centred.
 *  The browser's own scroll leaves an element flush with an edge, its ring cut, where no scroll
 *  padding is set or where the engine ignores it. */
function clearEdges(el: HTMLElement) {
  for (const scroller of scrollersOf(el)) {
    const view = viewOf(scroller);
    const r = el.getBoundingClientRect();
    if (r.height + 2 * GAP_PX > view.bottom - view.top) continue;
    if (r.top < view.top + GAP_PX) scroller.scrollTop += r.top - view.top - GAP_PX;
    else if (r.bottom > view.bottom - GAP_PX) scroller.scrollTop += r.bottom - view.bottom + GAP_PX;
  }
}

/**
 * Scrolls `el` clear of the window's edges, of its boxes' edges and of the layers stuck above it,
 * by the least that does it; `margin` is how far its ring reaches, which must not lie under a
 * layer either. `onlyWhenHidden`: leave it where it is while it is in sight with its ring, and
 * bring it clear only when it is not.
 */
export function reveal(el: HTMLElement, onlyWhenHidden = false, margin = 0) {
  if (!el.isConnected || el === document.body) return;
  if (el.getClientRects().length === 0 || !scrollsWithContent(el)) return;
  if (onlyWhenHidden && inSight(el, margin)) return;
  el.scrollIntoView({ block: "nearest", inline: "nearest" });
  clearEdges(el);
  for (let round = 0; round < 3; round += 1) {
    const r = el.getBoundingClientRect();
    const cover = coverOf(el, margin);
    if (!cover) return;
    const c = cover.getBoundingClientRect();
    // A layer that fills the window (an open menu, an overlay) is not scrolled away from.
    if (c.height > window.innerHeight / 2) return;
    const scroller = scrollersOf(el)[0];
    if (!scroller) return;
    const before = scroller.scrollTop;
    // A layer stuck to the top half of the scrolling box (the top bar) or to its bottom half (a footer, the notice).
    const view = viewOf(scroller);
    const above = c.top + c.height / 2 < (view.top + view.bottom) / 2;
    scroller.scrollTop += above ? r.top - c.bottom - GAP_PX : r.bottom - c.top + GAP_PX;
    if (scroller.scrollTop === before) return;
  }
}

/** The running slides of the boxes that hold `el` (the drawer coming in, the menu): until they
 *  end, the positions read are not where the element comes to rest. */
export function slidesAround(el: Element): Promise<unknown>[] {
  if (typeof document.getAnimations !== "function") return [];
  return document
    .getAnimations()
    .filter((a) => {
      const target = (a.effect as KeyframeEffect | null)?.target;
      return target instanceof Element && target !== el && target.contains(el) && a.effect?.getComputedTiming().endTime !== Infinity;
    })
    .map((a) => a.finished.catch(() => undefined));
}

/**
 * Before `box` leaves the page: notes what lies in sight just below it, and answers a function
 * that, called once `box` has gone, scrolls the window so that this stays where it lay. One engine
 * keeps it there by itself (scroll anchoring), and the function then finds nothing to do; the
 * other lets the content below jump up by the height `box` took.
 */
export function holdBelow(box: HTMLElement): () => void {
  if (typeof document.elementFromPoint !== "function") return () => undefined;
  const r = box.getBoundingClientRect();
  const y = r.bottom + 12;
  const hit = y < window.innerHeight ? document.elementFromPoint(r.left + r.width / 2, y) : null;
  if (!hit || box.contains(hit) || hit === document.body || hit === document.documentElement) return () => undefined;
  for (let node: Element | null = hit; node && node !== document.body; node = node.parentElement) {
    // What rides on a stuck layer does not move with the page.
    if (stuck(getComputedStyle(node))) return () => undefined;
  }
  const top = hit.getBoundingClientRect().top;
  return () => {
    if (!hit.isConnected) return;
    const moved = hit.getBoundingClientRect().top - top;
    if (Math.abs(moved) >= 0.5) window.scrollBy(0, moved);
  };
}

// Where the user last left the window's scroll, as its last scroll event told. A layout forced in
// the middle of a change (a landing measuring while a section has gone and the notice's room is not
// back yet) makes one engine clamp the scroll to that passing shortness at once; its scroll event
// comes only after the change.
let leftAt = typeof window === "undefined" ? 0 : window.scrollY;
if (typeof window !== "undefined") window.addEventListener("scroll", () => (leftAt = window.scrollY), { passive: true });

/**
 * For a landing in the middle of a change: when the page, shorter for the moment, has clamped the
 * window's scroll, scrolls back once the change is done to where the user left it, as far as the
 * page then reaches. So the page moves by no more than its final shortening forces. A scroll that
 * is not at the page's end was moved by the page on purpose (to keep content still) and stays.
 */
export function keepScrollThroughChange() {
  const wanted = leftAt;
  const end = document.documentElement.scrollHeight - window.innerHeight;
  if (window.scrollY >= wanted - 0.5 || window.scrollY < end - 1) return;
  queueMicrotask(() => {
    const target = Math.min(wanted, document.documentElement.scrollHeight - window.innerHeight);
    if (window.scrollY < target - 0.5) window.scrollTo(window.scrollX, target);
  });
}
