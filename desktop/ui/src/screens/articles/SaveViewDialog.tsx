// The dialog "Ansicht speichern": one name for the current search, filters and sort. The name
// text belongs to the screen, so it survives closing the dialog until a save succeeds.

import { useState, type FormEvent } from "react";
import { Dialog } from "../../components/Dialog";
import { fitsBytes, tooLongMessage } from "../../lib/textLimits";

interface SaveViewDialogProps {
  name: string;
  onNameChange: (name: string) => void;
  /** Called with the trimmed name; never with a blank one or one beyond the core's limit. */
  onSave: (name: string) => void;
  onClose: () => void;
  busy: boolean;
}

export const VIEW_NAME_MAX = 60;

export function SaveViewDialog({ name, onNameChange, onSave, onClose, busy }: SaveViewDialogProps) {
  // After a refused submit the message follows the name, so it goes once the name fits.
  const [refused, setRefused] = useState(false);
  const tooLong = !fitsBytes(name.trim(), VIEW_NAME_MAX);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (tooLong) setRefused(true);
    else if (trimmed !== "") onSave(trimmed);
  };
  const showError = refused && tooLong;
  return (
    <Dialog title="Ansicht speichern" onClose={onClose}>
      <form className="dialog-body" noValidate onSubmit={submit}>
        <div className="field">
          <label htmlFor="saved-view-name">Name der Ansicht</label>
          <input
            id="saved-view-name"
            value={name}
            maxLength={VIEW_NAME_MAX}
            placeholder="z. B. Online bei Vinted"
            aria-invalid={showError ? "true" : undefined}
            onChange={(event) => onNameChange(event.target.value)}
          />
          {showError && <span className="field-error">{tooLongMessage("Name", VIEW_NAME_MAX)}</span>}
        </div>
        <div className="form-footer">
          <div className="form-footer-buttons">
            <button type="button" className="button button-secondary" onClick={onClose}>
              Abbrechen
            </button>
            <button type="submit" className="button button-primary" disabled={busy}>
              Ansicht speichern
            </button>
          </div>
        </div>
      </form>
    </Dialog>
  );
}
