// Where the keyboard focus is, for the places that move it after their own control went away.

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

function takesTab(el: HTMLElement): boolean {
  if ((el as HTMLButtonElement).disabled || el.closest("[inert]")) return false;
  if (el.tabIndex < 0 || el.closest("fieldset:disabled")) return false;
  // Only a details element's first summary opens it.
  if (el.tagName === "SUMMARY" && el.parentElement?.querySelector(":scope > summary") !== el) return false;
  return typeof el.checkVisibility === "function" ? el.checkVisibility({ visibilityProperty: true }) : true;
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

/**
 * Keeps Tab and Shift+Tab inside `box`: from its last stop to its first and back, and from
 * anywhere outside it (the focus fell to the body) into it. Returns true when it moved the focus,
 * after which the caller's event must do nothing more.
 */
export function holdTab(box: HTMLElement, event: KeyboardEvent): boolean {
  if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return false;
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
  target.focus();
  return true;
}
