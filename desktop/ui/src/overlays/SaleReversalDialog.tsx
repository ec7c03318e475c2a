// Ends an active sale as a return or a cancellation. The sale stays in the record with its
// amounts; the note given here goes only into the article's history.

import { useId, useState } from "react";
import type { Sale } from "../types";
import { Dialog } from "../components/Dialog";
import { formatTimestamp } from "../lib/dates";
import "../styles/sales.css";

export const REVERSAL_NOTE_MAX_LENGTH = 1000;

export interface SaleReversalDialogProps {
  mode?: "return" | "cancel";
  sale: Sale;
  onSave: (note: string) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

const texts = {
  return: { title: "Rückgabe erfassen", marked: "retourniert", confirm: "Rückgabe bestätigen" },
  cancel: { title: "Verkauf stornieren", marked: "storniert", confirm: "Stornierung bestätigen" },
};

export function SaleReversalDialog({ mode = "return", sale, onSave, onClose, busy }: SaleReversalDialogProps) {
  const noteId = useId();
  const [note, setNote] = useState("");
  const { title, marked, confirm } = texts[mode];

  return (
    <Dialog title={title} onClose={onClose}>
      <div className="dialog-body">
        <p>
          {`Der Verkauf vom ${formatTimestamp(sale.soldAt)} wird als ${marked} markiert. Er bleibt im Verlauf und zählt nicht mehr als realisierter Umsatz.`}
        </p>
        <div className="field reversal-note">
          <label htmlFor={noteId}>Grund oder Hinweis</label>
          <textarea
            id={noteId}
            rows={3}
            maxLength={REVERSAL_NOTE_MAX_LENGTH}
            placeholder="Optional"
            value={note}
            onChange={(event) => setNote(event.target.value)}
          />
        </div>
      </div>
      <div className="form-footer">
        <div className="form-footer-buttons">
          <button type="button" className="button button-secondary" onClick={onClose}>
            Abbrechen
          </button>
          <button type="button" className="button button-danger" disabled={busy} onClick={() => void onSave(note)}>
            {confirm}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
