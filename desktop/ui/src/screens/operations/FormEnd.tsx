// The end of the expense and task forms: the form's own error line, then
// "Abbrechen" and "Speichern".
interface FormEndProps {
  error: string;
  busy: boolean;
  onCancel: () => void;
}

export function FormEnd({ error, busy, onCancel }: FormEndProps) {
  return (
    <>
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
      <div className="form-footer">
        <div className="form-footer-buttons">
          <button type="button" className="button button-secondary" onClick={onCancel}>
            Abbrechen
          </button>
          <button type="submit" className="button button-primary" disabled={busy}>
            Speichern
          </button>
        </div>
      </div>
    </>
  );
}
