// A long list whose rows are drawn only in and near the window: a redraw costs the same for ten
// entries as for ten thousand. The window scrolls, so the list's distance from the top of the
// document is its margin; empty gaps above, between and below the drawn rows hold the height of
// the others. The row holding the keyboard focus and the rows a caller names (the one a form or a
// drawer was opened from, the one asking a question) stay drawn wherever the window is, so the
// focus never falls to the document for want of its row and always has its way back.

import { useCallback, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type FocusEvent } from "react";
import { defaultRangeExtractor, measureElement, useWindowVirtualizer, type Range } from "@tanstack/react-virtual";

/** Rows drawn beyond each edge of the window, so scrolling and Tab find the next row ready. */
const OVERSCAN = 10;

/** One piece of the drawn list: a row of the entry at `index`, or a gap of `height` pixels. */
export type Slot = { kind: "row"; key: string; index: number } | { kind: "gap"; key: string; height: number };

/**
 * The style of a gap. Never the node the browser keeps the window's place by: a gap's place
 * follows from the scroll position itself, so the rows drawn for a new place push it down, the
 * window would follow it, more rows would be drawn, and so on to the list's end. The drawn rows
 * stay such nodes, so an entry added above them moves nothing in sight.
 */
export const GAP_STYLE: CSSProperties = { pointerEvents: "none", overflowAnchor: "none" };

interface WindowedRowsOptions<T> {
  items: readonly T[];
  /** A stable function (a new one lays out every entry again). */
  keyOf: (item: T) => string;
  /** Keys of rows that stay drawn wherever the window is; null for none. */
  keep: readonly (string | null)[];
  /** The height of a row before it is measured. */
  estimate: number;
}

export function useWindowedRows<T, E extends HTMLElement>({ items, keyOf, keep, estimate }: WindowedRowsOptions<T>) {
  const listRef = useRef<E>(null);
  const [listTop, setListTop] = useState(0);
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const keepText = keep.filter((key) => key !== null).join("\n");
  const keptIndexes = useMemo(() => {
    const wanted = new Set(keepText === "" ? [] : keepText.split("\n"));
    if (focusedKey !== null) wanted.add(focusedKey);
    if (wanted.size === 0) return [];
    return items.flatMap((item, index) => (wanted.has(keyOf(item)) ? [index] : []));
  }, [items, keyOf, keepText, focusedKey]);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      const missing = keptIndexes.filter((index) => !indexes.includes(index));
      return missing.length === 0 ? indexes : [...indexes, ...missing].sort((a, b) => a - b);
    },
    [keptIndexes],
  );

  const getItemKey = useCallback((index: number) => keyOf(items[index]), [items, keyOf]);
  const virtualizer = useWindowVirtualizer({
    count: items.length,
    estimateSize: () => estimate,
    overscan: OVERSCAN,
    scrollMargin: listTop,
    getItemKey,
    rangeExtractor,
    // A row that has no layout (the list hidden) keeps its estimate rather than counting as empty.
    measureElement: (element, entry, instance) => measureElement(element, entry, instance) || estimate,
  });

  // Checked after every redraw: a banner, a form or a panel above the list moves the rows down.
  useLayoutEffect(() => {
    const top = documentTop(listRef.current);
    if (top !== listTop) setListTop(top);
  });

  const slots: Slot[] = [];
  let drawnTo = listTop;
  for (const item of virtualizer.getVirtualItems()) {
    if (item.start > drawnTo) slots.push({ kind: "gap", key: `gap-${item.index}`, height: item.start - drawnTo });
    slots.push({ kind: "row", key: String(item.key), index: item.index });
    drawnTo = item.end;
  }
  const listEnd = listTop + virtualizer.getTotalSize();
  if (listEnd > drawnTo) slots.push({ kind: "gap", key: "gap-end", height: listEnd - drawnTo });

  /** For the list box: the focus moving on to a control outside the list lets its row go. A focus
   *  that falls to the document (its control disabled while its action runs) keeps the row drawn,
   *  wherever the action moves it, so that the focus can be given back to it. */
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    const next = event.relatedTarget as Node | null;
    if (next !== null && !event.currentTarget.contains(next)) setFocusedKey(null);
  }, []);

  return { listRef, slots, measure: virtualizer.measureElement, noteFocus: setFocusedKey, onBlur };
}

/** The distance from the top of the document, whatever the window's scroll position. */
function documentTop(element: HTMLElement | null): number {
  let top = 0;
  for (let at = element; at; at = at.offsetParent as HTMLElement | null) top += at.offsetTop;
  return top;
}
