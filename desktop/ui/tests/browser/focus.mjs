// Where the keyboard focus is, as the browser tests of the focus see it: one stop checked in the
// window, its focus ring whole, and the sweep of Tab or Shift+Tab through a screen or a layer.

/**
 * Where the focus is, once the page has settled (a frame for its own scroll, the slides ended):
 * its name, the layer holding it, whether it lies wholly in the window and is the element at its
 * own centre, and what lies there instead; and `ring`, empty when its focus ring (3 px, 3 px
 * outside it) shows whole, else which sides are cut and by what: the window's edge, a box that
 * clips it, or a layer over it.
 */
export const focusStop = (page) =>
  page.evaluate(async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    // Two frames: the page's own scroll runs in the first, and a style change that the focus
    // starts (its ring) is a transition of reduced length that ends only in the next.
    await frame();
    await frame();
    // The slides of the boxes around the focus (the drawer, the menu); a field's own colour fade moves nothing.
    const slides = () =>
      document
        .getAnimations()
        .filter((a) => a.effect.target?.contains(document.activeElement) && a.effect.target !== document.activeElement)
        .filter((a) => a.effect.getComputedTiming().endTime !== Infinity);
    if (slides().length > 0) {
      await Promise.all(slides().map((a) => a.finished.catch(() => undefined)));
      await frame();
    }
    const el = document.activeElement;
    if (!el || el === document.body) return { name: "body", inSight: false, hit: "", layer: "", ring: "" };
    const text = (node) => (node?.textContent ?? "").replace(/\s+/g, " ").trim();
    const name = (el.getAttribute("aria-label") || text(el.labels?.[0]) || text(el) || el.tagName).slice(0, 40);
    const holder = el.closest('[role="alertdialog"], [role="dialog"], aside, .notice');
    const layer = holder
      ? holder.getAttribute("aria-label") || text(holder.querySelector("h2")) || holder.tagName.toLowerCase()
      : "page";
    const r = el.getBoundingClientRect();
    const inWindow = r.top >= -0.5 && r.left >= -0.5 && r.bottom <= innerHeight + 0.5 && r.right <= innerWidth + 0.5;
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const onTop = hit !== null && el.contains(hit);
    const LAYERS = ".topbar, .form-footer, .notice, .sidebar, .inline-confirm, [role=dialog], .error-banner";
    const cover = hit?.closest(LAYERS) ?? hit;

    // The middle of the ring's band (3 to 6 px outside the element, or where its outline is
    // offset to; a field's own 3 px ring lies just outside it), sampled along each side.
    const cuts = [];
    const style = getComputedStyle(el);
    const outlined = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0;
    const R = outlined ? parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth) / 2 : 1.5;
    const [x0, y0, x1, y1] = [r.left - R, r.top - R, r.right + R, r.bottom + R];
    const [midX, midY] = [(x0 + x1) / 2, (y0 + y1) / 2];
    const sides = {
      top: [[x0, y0], [midX, y0], [x1, y0]],
      bottom: [[x0, y1], [midX, y1], [x1, y1]],
      left: [[x0, y0], [x0, midY], [x0, y1]],
      right: [[x1, y0], [x1, midY], [x1, y1]],
    };
    const clippers = [];
    for (let node = el.parentElement; node && node !== document.body; node = node.parentElement) {
      const style = getComputedStyle(node);
      if (style.overflowX !== "visible" || style.overflowY !== "visible") clippers.push(node);
    }
    for (const [side, points] of Object.entries(sides)) {
      for (const [x, y] of points) {
        let why = "";
        if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) why = "the window's edge";
        for (const box of clippers) {
          if (why) break;
          const b = box.getBoundingClientRect();
          const top = b.top + box.clientTop;
          const left = b.left + box.clientLeft;
          if (x < left || y < top || x > left + box.clientWidth || y > top + box.clientHeight) why = `${box.tagName}.${box.className}`;
        }
        if (!why) {
          const over = document.elementFromPoint(x, y)?.closest(LAYERS);
          if (over && !over.contains(el)) why = `under ${over.tagName}.${over.className}`;
        }
        if (why) {
          cuts.push(`${side} by ${why}`);
          break;
        }
      }
    }
    return {
      name,
      layer,
      inSight: inWindow && onTop,
      hit: onTop ? "" : `${inWindow ? "" : "outside the window, "}under ${cover ? `${cover.tagName}.${cover.className}` : "nothing"}`,
      ring: cuts.join(", "),
    };
  });

/**
 * The one sweep: presses `key` up to `stops` times from where the focus is and checks each stop.
 * `layer`, when given, is the layer the focus must stay in. Ends early when the focus leaves the
 * page. Answers the faults found and the names of the stops.
 */
export async function sweep(page, where, key, stops, layer) {
  const faults = [];
  const names = [];
  for (let i = 0; i < stops; i += 1) {
    await page.keyboard.press(key);
    const f = await focusStop(page);
    if (f.name === "body") {
      if (layer) faults.push(`${where}, ${key} ${i + 1}: the focus left "${layer}"`);
      break;
    }
    names.push(f.name);
    if (!f.inSight) faults.push(`${where}, ${key} ${i + 1}: "${f.name}" (${f.layer}) ${f.hit}`);
    else if (f.ring) faults.push(`${where}, ${key} ${i + 1}: "${f.name}" (${f.layer}) ring cut: ${f.ring}`);
    if (layer && f.layer !== layer) faults.push(`${where}, ${key} ${i + 1}: "${f.name}" lies in ${f.layer}, not in "${layer}"`);
  }
  return { faults, names };
}

/** Gives the focus to `locator` where it lies, as Tab would leave it, without the browser's scroll. */
export const focusWhereItLies = (locator) => locator.evaluate((el) => el.focus({ preventScroll: true }));

/**
 * A landing: after `act` (which takes away the focused control with its action, or closes the
 * layer it opened), where the focus lies and how far the view moved. `anchor` selects elements
 * beside the place of the action; the first one wholly in sight below the top bar must stay where
 * it was in the window, or move down by no more than the page scrolled back because it lost that
 * much at its end (`moved` is 0 then). Answers the focus stop (`focusStop`), whether the focus is
 * on the page's heading, and `moved`, "gone" when the anchor element went too.
 */
export async function landing(page, anchor, act) {
  const before = await page.evaluate((selector) => {
    const bar = document.querySelector(".topbar").getBoundingClientRect().bottom;
    const el = [...document.querySelectorAll(selector)].find((e) => {
      const r = e.getBoundingClientRect();
      return r.top >= bar && r.bottom <= innerHeight;
    });
    if (!el) throw new Error(`no element of ${selector} in sight`);
    return { text: el.textContent, top: el.getBoundingClientRect().top, y: window.scrollY };
  }, anchor);
  await act();
  await page.waitForFunction(() => document.activeElement !== document.body);
  const f = await focusStop(page);
  const after = await page.evaluate(
    ([selector, { text, top, y }]) => {
      const heading = document.activeElement.tagName === "H1";
      const el = [...document.querySelectorAll(selector)].find((e) => e.textContent === text);
      if (!el) return { heading, moved: "gone" };
      const clamped = Math.max(0, y - (document.documentElement.scrollHeight - innerHeight));
      const moved = Math.round(el.getBoundingClientRect().top - top);
      return { heading, moved: moved >= 0 && moved <= clamped ? 0 : moved };
    },
    [anchor, before],
  );
  return { ...f, ...after };
}
