// Shows one waiting browser draft and saves it as an article or discards it.

import { useState } from "react";
import { Trash2 } from "lucide-react";
import type { Draft } from "../types";
import type { RunAction } from "../app/useFrameData";
import { backend } from "../backend";
import { Confirmation } from "../components/Confirmation";
import { Dialog } from "../components/Dialog";
import { formatMoney } from "../lib/money";

export interface DraftReviewProps {
  draft: Draft;
  onClose: () => void;
  action: RunAction;
  busy: boolean;
}

export function DraftReview({ draft, onClose, action, busy }: DraftReviewProps) {
  const [confirming, setConfirming] = useState(false);

  const save = async () => {
    if (await action(() => backend.saveDraft(draft.id), "Entwurf als Artikel gespeichert.")) onClose();
  };
  const discard = async () => {
    if (await action(() => backend.discardDraft(draft.id), "Entwurf verworfen.")) onClose();
  };

  return (
    <Dialog title="Entwurf prüfen" onClose={onClose}>
      <div className="dialog-body">
        <p>
          Dieser Entwurf wurde manuell in der Chrome-Erweiterung eingegeben. Er wird erst nach deiner Bestätigung als
          Artikel gespeichert.
        </p>
        <dl className="data-list">
          <div>
            <dt>Titel</dt>
            <dd>{draft.title}</dd>
          </div>
          <div>
            <dt>Preis</dt>
            <dd>{formatMoney(draft.priceCents)}</dd>
          </div>
          <div>
            <dt>Plattform</dt>
            <dd>{draft.platform || "—"}</dd>
          </div>
          <div>
            <dt>Link</dt>
            <dd className="break">{draft.link || "—"}</dd>
          </div>
          <div>
            <dt>Notiz</dt>
            <dd>{draft.note || "—"}</dd>
          </div>
        </dl>
      </div>
      <div className="form-footer">
        <button type="button" className="text-button danger-text" onClick={() => setConfirming(true)}>
          <Trash2 size={14} aria-hidden="true" /> Verwerfen
        </button>
        <div className="form-footer-buttons">
          <button type="button" className="button button-secondary" onClick={onClose}>
            Später prüfen
          </button>
          <button type="button" className="button button-primary" disabled={busy} onClick={() => void save()}>
            Als Artikel speichern
          </button>
        </div>
      </div>
      {confirming && (
        <Confirmation className="inline-confirm" label="Entwurf verwerfen" onCancel={() => setConfirming(false)}>
          <strong>Entwurf verwerfen?</strong>
          <p>Dieser Entwurf wird aus dem Eingang entfernt.</p>
          <div className="form-footer-buttons">
            <button type="button" className="button button-secondary" onClick={() => setConfirming(false)}>
              Abbrechen
            </button>
            <button type="button" className="button button-danger" onClick={() => void discard()}>
              Verwerfen
            </button>
          </div>
        </Confirmation>
      )}
    </Dialog>
  );
}
