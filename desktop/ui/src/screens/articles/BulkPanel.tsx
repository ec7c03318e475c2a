// The panel "Mehrere Artikel bearbeiten": tick up to 200 of the current hits and put them online
// or archive them at once. The screen owns the selection; this panel only shows and changes it.

import type { Article } from "../../types";
import { Confirmation } from "../../components/Confirmation";
import { StatusPill } from "../../components/StatusPill";
import { BULK_LIMIT, canBulkArchive, canBulkOnline } from "./articleList";

interface BulkPanelProps {
  hits: readonly Article[];
  selection: readonly string[];
  /** The hits whose id is selected; every count and action uses these. */
  selected: readonly Article[];
  busy: boolean;
  confirmOpen: boolean;
  onSelectAll: () => void;
  onClear: () => void;
  onToggle: (id: string) => void;
  onOnline: () => void;
  onAskArchive: () => void;
  onCancelArchive: () => void;
  onArchive: () => void;
}

export function BulkPanel(props: BulkPanelProps) {
  const { hits, selection, selected, busy, confirmOpen } = props;
  const tooMany = hits.length > BULK_LIMIT;
  const online = canBulkOnline(selected);
  const archive = canBulkArchive(selected);
  const chosen = new Set(selection);

  return (
    <section className="panel bulk-panel" aria-labelledby="bulk-panel-title">
      <div className="bulk-head">
        <div>
          <h2 id="bulk-panel-title">Mehrere Artikel bearbeiten</h2>
          <p className="panel-subtitle">
            Die aktuelle Suche und Filter bestimmen die Auswahl. Höchstens 200 Artikel pro Aktion.
          </p>
        </div>
        <span className="result-count">{selected.length} ausgewählt</span>
      </div>

      <div className="bulk-tools">
        <button type="button" className="text-button" disabled={hits.length === 0 || tooMany} onClick={props.onSelectAll}>
          Alle Treffer auswählen
        </button>
        <button type="button" className="text-button" onClick={props.onClear}>
          Auswahl aufheben
        </button>
      </div>
      {tooMany && (
        <p className="form-hint">Bitte schränke die Treffer mit Suche oder Filtern auf höchstens 200 ein.</p>
      )}

      {hits.length > 0 && (
        <div className="bulk-options">
          {hits.slice(0, BULK_LIMIT).map((article) => (
            <label key={article.id} className="bulk-option">
              <input type="checkbox" checked={chosen.has(article.id)} onChange={() => props.onToggle(article.id)} />
              <span className="bulk-option-name">{article.name}</span>
              <StatusPill status={article.status} />
            </label>
          ))}
        </div>
      )}

      <div className="bulk-actions">
        <button type="button" className="button button-secondary" disabled={busy || !online} onClick={props.onOnline}>
          Ausgewählte online stellen
        </button>
        <button type="button" className="button button-danger" disabled={busy || !archive} onClick={props.onAskArchive}>
          Ausgewählte archivieren
        </button>
      </div>
      {selected.length > 0 && !online && (
        <p className="form-hint">
          Für „online stellen“ nur Artikel aus Bestand, pausierte, stornierte oder retournierte Artikel auswählen.
        </p>
      )}

      {confirmOpen && (
        <Confirmation
          className="operation-confirm"
          label="Sammelarchivierung bestätigen"
          onCancel={props.onCancelArchive}
        >
          <p>{selected.length} Artikel archivieren? Sie bleiben im Verlauf und Backup.</p>
          <div className="operation-confirm-buttons">
            <button type="button" className="button button-secondary" onClick={props.onCancelArchive}>
              Abbrechen
            </button>
            <button type="button" className="button button-danger" disabled={busy} onClick={props.onArchive}>
              Archivieren
            </button>
          </div>
        </Confirmation>
      )}
    </section>
  );
}
