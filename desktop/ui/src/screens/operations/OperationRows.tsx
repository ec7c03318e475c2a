// The list of an expenses or tasks screen: one row per entry in the given order, drawn only in and
// near the window, so a book of thousands of entries opens and redraws as quickly as a small one.
// Assistive technology reads it as a list that knows how many entries it has and where each drawn
// one stands. The row holding the focus and the rows named in `keep` (the one a form was opened
// from, the one asking its delete question, the one the focus is about to land on) stay drawn.

import type { ReactNode } from "react";
import { GAP_STYLE, useWindowedRows } from "../../lib/windowedRows";

/** The height of a row before it is measured: title and detail line with the row's padding and
 *  its top line, as a row that does not wrap is drawn. */
export const OPERATION_ROW_ESTIMATE = 61;

interface OperationRowsProps<T extends { id: string }> {
  items: readonly T[];
  /** The list's name for assistive technology. */
  label: string;
  keep: readonly (string | null)[];
  /** The row's classes; "operation-row" unless given. */
  rowClass?: (item: T) => string;
  children: (item: T, index: number) => ReactNode;
}

const idOf = (item: { id: string }) => item.id;
const plainRow = () => "operation-row";

export function OperationRows<T extends { id: string }>({ items, label, keep, rowClass = plainRow, children }: OperationRowsProps<T>) {
  const { listRef, slots, measure, noteFocus, onBlur } = useWindowedRows<T, HTMLDivElement>({
    items,
    keyOf: idOf,
    keep,
    estimate: OPERATION_ROW_ESTIMATE,
  });
  return (
    <div ref={listRef} className="operation-rows" role="list" aria-label={label} onBlur={onBlur}>
      {slots.map((slot) => {
        if (slot.kind === "gap") {
          // Hidden from assistive technology and the pointer; it only holds the height of the rows not drawn.
          return <div key={slot.key} aria-hidden="true" className="operation-gap" style={{ ...GAP_STYLE, height: slot.height }} />;
        }
        const item = items[slot.index];
        return (
          <div
            key={slot.key}
            ref={measure}
            data-index={slot.index}
            role="listitem"
            aria-setsize={items.length}
            aria-posinset={slot.index + 1}
            className={rowClass(item)}
            onFocus={() => noteFocus(item.id)}
          >
            {children(item, slot.index)}
          </div>
        );
      })}
    </div>
  );
}
