// The edit and delete buttons at the end of an expense or task row, and the delete confirmation
// the row shows in place when the trash can is pressed.

import { Pencil, Trash2 } from "lucide-react";
import { Confirmation } from "../../components/Confirmation";

interface RowActionsProps {
  title: string;
  /** Names the buttons, so that a focus given back finds them when their row was drawn anew. */
  focusKey: string;
  onEdit: () => void;
  onDelete: () => void;
}

export function RowActions({ title, focusKey, onEdit, onDelete }: RowActionsProps) {
  return (
    <div className="operation-row-actions">
      <button
        type="button"
        className="icon-button"
        aria-label={`${title} bearbeiten`}
        data-focus-key={`${focusKey}-edit`}
        onClick={onEdit}
      >
        <Pencil size={16} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="icon-button"
        aria-label={`${title} löschen`}
        data-focus-key={`${focusKey}-delete`}
        onClick={onDelete}
      >
        <Trash2 size={16} aria-hidden="true" />
      </button>
    </div>
  );
}

interface DeleteConfirmProps {
  question: string;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteConfirm({ question, busy, onCancel, onConfirm }: DeleteConfirmProps) {
  return (
    <Confirmation className="operation-confirm" label={question} onCancel={onCancel}>
      <span>{question}</span>
      <div className="operation-confirm-buttons">
        <button type="button" className="button button-secondary" onClick={onCancel}>
          Abbrechen
        </button>
        <button type="button" className="button button-danger" disabled={busy} onClick={onConfirm}>
          Löschen
        </button>
      </div>
    </Confirmation>
  );
}

/** One figure tile: label, value (monospaced unless it is a word), and its small line. */
interface FigureProps {
  label: string;
  value: string;
  note: string;
  primary?: boolean;
  mono?: boolean;
}

export function Figure({ label, value, note, primary = false, mono = true }: FigureProps) {
  return (
    <div className={primary ? "metric metric-primary" : "metric"}>
      <p className="metric-label">{label}</p>
      <p className={mono ? "metric-value mono" : "metric-value"}>{value}</p>
      <small>{note}</small>
    </div>
  );
}
