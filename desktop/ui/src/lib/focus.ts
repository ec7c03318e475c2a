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
