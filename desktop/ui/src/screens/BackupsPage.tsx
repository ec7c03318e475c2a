// Backups and exports: the JSON backup and the two CSV tables written to files the user picks,
// and the restore in two steps (check a file and see what it holds, then confirm to replace the
// current data after a safety copy; after a failed confirmation, check again). The answered paths
// are shown only while the page is shown.

import { useState } from "react";
import { ChartColumn, Download, FileDown, FileUp, Receipt, ShieldCheck, type LucideIcon } from "lucide-react";
import type { ExportKind, ImportPreview, LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import { backend } from "../backend";
import { Dialog } from "../components/Dialog";
import { useClearFrameError } from "../components/FrameError";
import { PageHeading } from "../components/PageHeading";
import { formatTimestamp } from "../lib/dates";
import "../styles/backups.css";

export interface BackupsPageProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
}

interface ExportCard {
  kind: ExportKind;
  icon: LucideIcon;
  title: string;
  text: string;
  button: string;
  primary: boolean;
  notice: string;
}

const EXPORTS: readonly ExportCard[] = [
  {
    kind: "json",
    icon: FileDown,
    title: "JSON-Backup",
    text: "Vollständiger Export mit Artikeln, Verkaufsvorgängen, Betriebsausgaben, Aufgaben, Verlauf und Einstellungen. Für die spätere Wiederherstellung.",
    button: " JSON exportieren",
    primary: true,
    notice: "JSON-Backup exportiert.",
  },
  {
    kind: "csv",
    icon: ChartColumn,
    title: "Artikel-CSV",
    text: "Artikel und Verkaufsbeträge für Tabellenprogramme. Geldbeträge stehen als Integer-Cents in der Datei.",
    button: " Artikel exportieren",
    primary: false,
    notice: "CSV exportiert.",
  },
  {
    kind: "expenses",
    icon: Receipt,
    title: "Ausgaben-CSV",
    text: "Alle zusätzlichen Betriebsausgaben mit Datum, Kategorie und Betrag.",
    button: " Ausgaben exportieren",
    primary: false,
    notice: "CSV exportiert.",
  },
];

export function BackupsPage({ data, action, busy }: BackupsPageProps) {
  const [preview, setPreview] = useState<ImportPreview | null>(null);
  const [savedPath, setSavedPath] = useState("");
  const [safetyCopyPath, setSafetyCopyPath] = useState("");
  // A confirmation uses up the checked file whatever its outcome, so after a failed one only a
  // new check can lead to another attempt.
  const [confirmFailed, setConfirmFailed] = useState(false);
  const clearError = useClearFrameError();

  const exportFile = async (card: ExportCard) => {
    let path: string | null = null;
    const done = await action(async () => {
      path = await backend.exportFile(card.kind);
      return path;
    }, card.notice);
    // A cancelled save dialog answers null: runAction reports false and the old path stays.
    if (done && path !== null) setSavedPath(path);
  };

  // The check is no change: it is called directly, so it neither reloads nor shows a notice;
  // only its failure goes through the action wrapper to reach the banner.
  const checkFile = async () => {
    try {
      const answer = await backend.previewImport();
      if (answer !== null) {
        // A new check settles a failed confirmation and its message.
        if (confirmFailed) clearError();
        setConfirmFailed(false);
        setPreview(answer);
      }
    } catch (failure) {
      await action(() => Promise.reject(failure), "");
    }
  };

  const confirm = async () => {
    let copy = "";
    const done = await action(async () => {
      copy = await backend.confirmImport();
      return copy;
    }, "Import abgeschlossen.");
    if (done) {
      setSafetyCopyPath(copy);
      closePreview();
    } else setConfirmFailed(true);
  };

  const closePreview = () => {
    setPreview(null);
    setConfirmFailed(false);
  };

  return (
    <section className="page">
      <PageHeading eyebrow="DEINE DATEN" title="Backups & Export" subtitle="Du entscheidest, wo deine Sicherungen liegen." />

      <div className="backup-hero">
        <div className="backup-hero-icon">
          <ShieldCheck size={24} aria-hidden="true" />
        </div>
        <div>
          <h2>Deine Daten bleiben bei dir.</h2>
          <p>Quorvel speichert lokal. Exportiere regelmäßig eine JSON-Sicherung in einen Ordner deiner Wahl.</p>
        </div>
      </div>

      <div className="backup-grid">
        {EXPORTS.map((card) => (
          <div key={card.kind} className="panel backup-card">
            <div className="backup-card-icon">
              <card.icon size={20} aria-hidden="true" />
            </div>
            <h2>{card.title}</h2>
            <p>{card.text}</p>
            <button
              type="button"
              className={card.primary ? "button button-primary" : "button button-secondary"}
              disabled={busy}
              onClick={() => void exportFile(card)}
            >
              <Download size={16} aria-hidden="true" />
              {card.button}
            </button>
          </div>
        ))}
      </div>

      {savedPath !== "" && (
        <p className="saved-path" role="status">
          Gespeichert unter: <strong>{savedPath}</strong>
        </p>
      )}

      <div className="panel import-panel">
        <div className="backup-card-icon">
          <FileUp size={20} aria-hidden="true" />
        </div>
        <div className="import-text">
          <h2>Backup wiederherstellen</h2>
          <p>
            Wähle eine JSON-Sicherung aus. Vor dem vollständigen Import wird automatisch eine Sicherheitskopie der
            aktuellen Daten erstellt.
          </p>
        </div>
        <button type="button" className="button button-secondary" disabled={busy} onClick={() => void checkFile()}>
          Import prüfen
        </button>
      </div>

      {preview && (
        <Dialog title="Importvorschau" onClose={closePreview}>
          <div className="dialog-body import-preview">
            <p>
              Diese Datei enthält <strong>{preview.articles} Artikel</strong>, <strong>{preview.sales} Verkaufsvorgänge</strong>,{" "}
              <strong>{preview.expenses} Betriebsausgaben</strong>, <strong>{preview.tasks} Aufgaben</strong> und{" "}
              <strong>{preview.history} Verlaufseinträge</strong>.
            </p>
            <p>
              Exportiert am {formatTimestamp(preview.exportedAt)}. Beim Import werden die aktuellen Daten ersetzt. Die App
              erstellt vorher eine Sicherheitskopie.
            </p>
            <div className="form-footer">
              {confirmFailed && (
                <span className="form-hint">Für einen neuen Versuch die Datei erneut prüfen.</span>
              )}
              <div className="form-footer-buttons">
                <button type="button" className="button button-secondary" onClick={closePreview}>
                  Abbrechen
                </button>
                {confirmFailed ? (
                  <button type="button" className="button button-primary" disabled={busy} onClick={() => void checkFile()}>
                    Datei erneut prüfen
                  </button>
                ) : (
                  <button type="button" className="button button-danger" disabled={busy} onClick={() => void confirm()}>
                    Import bestätigen
                  </button>
                )}
              </div>
            </div>
          </div>
        </Dialog>
      )}

      {safetyCopyPath !== "" && (
        <p className="saved-path" role="status">
          Sicherheitskopie der vorherigen Daten: <strong>{safetyCopyPath}</strong>
        </p>
      )}

      <p className="fine-print backup-fine">
        Backups werden niemals automatisch gelöscht. Externe Backup-Ordner liegen in deiner Verantwortung.{" "}
        {data.articles.length} Artikel sind derzeit in der App gespeichert.
      </p>
    </section>
  );
}
