// Where the keyboard focus is, as the browser tests of the focus see it: one stop checked in the
// window, and the sweep of Tab or Shift+Tab through a screen or a layer.

/**
 * Where the focus is, once the page has settled (a frame for its own scroll, the slides ended):
 * its name, the layer holding it, whether it lies wholly in the window and is the element at its
 * own centre, and what lies there instead.
 */
export const focusStop = (page) =>
  page.evaluate(async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(done));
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
    if (!el || el === document.body) return { name: "body", inSight: false, hit: "", layer: "" };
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
    const cover = hit?.closest(".topbar, .form-footer, .notice, .sidebar, .inline-confirm, [role=dialog], .error-banner") ?? hit;
    return {
      name,
      layer,
      inSight: inWindow && onTop,
      hit: onTop ? "" : `${inWindow ? "" : "outside the window, "}under ${cover ? `${cover.tagName}.${cover.className}` : "nothing"}`,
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
    if (layer && f.layer !== layer) faults.push(`${where}, ${key} ${i + 1}: "${f.name}" lies in ${f.layer}, not in "${layer}"`);
  }
  return { faults, names };
}
