// Usage type, platforms, overview figures, data location, backup folder, updates and example
// data. The four choices are held on the page and reach the store only through "Einstellungen
// speichern"; every other button acts at once.

import { useEffect, useId, useState } from "react";
import { ArrowRight, Check, ShieldCheck } from "lucide-react";
import type { LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import { UpdateSetting, type UpdateSettingProps } from "../update/UpdateSetting";
import { backend } from "../backend";
import { Dialog } from "../components/Dialog";
import { PageHeading } from "../components/PageHeading";
import { platformChoices } from "../lib/statuses";
import { withStoredOption } from "../lib/options";
import { chosenFolder, dashboardModules, settingsPatch, toggleName, usageTypes } from "./settings/choices";
import "../styles/settings.css";

// The update line's properties pass through unchanged.
export interface SettingsPageProps extends UpdateSettingProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
}

export function SettingsPage(props: SettingsPageProps) {
  const { data, action, busy } = props;
  const settings = data.settings;
  // Taken from the data when the page is shown; a save reloads the data but keeps these.
  const [usageType, setUsageType] = useState<string>(settings.usageType);
  const [platforms, setPlatforms] = useState<string[]>(settings.platforms);
  const [modules, setModules] = useState<string[]>(settings.dashboardModules);
  const [backupFolder, setBackupFolder] = useState(settings.backupFolder);
  const [databasePath, setDatabasePath] = useState("");
  const [examplesDialog, setExamplesDialog] = useState(false);
  const usageId = useId();

  useEffect(() => {
    let live = true;
    backend.dataPath().then(
      (path) => {
        if (live) setDatabasePath(path);
      },
      () => undefined, // the line keeps saying it is loading
    );
    return () => {
      live = false;
    };
  }, []);

  const chooseFolder = async () => {
    try {
      const folder = chosenFolder(await backend.selectBackupFolder());
      if (folder !== null) setBackupFolder(folder);
    } catch {
      // A failed folder dialog changes nothing and says nothing.
    }
  };

  const save = () =>
    void action(
      () =>
        backend.updateSettings(
          // A stored usage type outside the two options goes back as it is; the core judges it.
          settingsPatch({ usageType: usageType as typeof settings.usageType, platforms, dashboardModules: modules, backupFolder }),
        ),
      "Einstellungen gespeichert.",
    );

  const removeExamples = async () => {
    if (await action(() => backend.removeExamples(), "Beispieldaten gelöscht.")) setExamplesDialog(false);
  };

  const exampleCount = data.articles.filter((article) => article.example).length;

  return (
    <section className="page settings-page">
      <PageHeading eyebrow="DEIN ARBEITSBEREICH" title="Einstellungen" />

      <section className="settings-section">
        <div className="settings-intro">
          <h2>Arbeitsweise</h2>
          <p>Diese Angaben helfen dir beim Ordnen deiner Artikel.</p>
        </div>
        <div className="panel settings-panel">
          <div className="field">
            <label htmlFor={usageId}>Wie verkaufst du?</label>
            <select id={usageId} value={usageType} onChange={(event) => setUsageType(event.target.value)}>
              {/* A restored usage type outside the two is named, so picking either one changes it. */}
              {withStoredOption(usageTypes, usageType).map((type) => (
                <option key={type} value={type}>
                  {type}
                </option>
              ))}
            </select>
          </div>
          <h3 className="settings-subheading">Plattformen</h3>
          <div className="chip-grid">
            {platformChoices.map((name) => {
              const selected = platforms.includes(name);
              return (
                <button
                  key={name}
                  type="button"
                  className={selected ? "select-chip selected" : "select-chip"}
                  aria-pressed={selected}
                  onClick={() => setPlatforms((list) => toggleName(list, name))}
                >
                  {selected && <Check size={14} aria-hidden="true" />}
                  {name}
                </button>
              );
            })}
          </div>
          <h3 className="settings-subheading">Module auf der Startseite</h3>
          <div className="settings-checks">
            {dashboardModules.map(({ name }) => (
              <label key={name} className="check-row">
                <input
                  type="checkbox"
                  checked={modules.includes(name)}
                  onChange={() => setModules((list) => toggleName(list, name))}
                />
                <span>{name}</span>
              </label>
            ))}
          </div>
        </div>
      </section>

      <section className="settings-section">
        <div className="settings-intro">
          <h2>Daten &amp; Backup</h2>
          <p>Alles liegt lokal und bleibt exportierbar.</p>
        </div>
        <div className="panel settings-panel">
          <div className="setting-line">
            <div className="setting-line-text">
              <strong>Datenbank</strong>
              <span className="break">{databasePath === "" ? "Wird geladen …" : databasePath}</span>
            </div>
          </div>
          <div className="setting-line">
            <div className="setting-line-text">
              <strong>Backup-Ordner</strong>
              <span className="break">{backupFolder === "" ? "Noch nicht gewählt" : backupFolder}</span>
            </div>
            <button type="button" className="button button-secondary" onClick={() => void chooseFolder()}>
              Ordner wählen
            </button>
          </div>
          <p className="fine-print settings-fine-print">
            Der gewählte Ordner ist der Startordner des Exportdialogs. Die konkrete Datei wählst du beim Export.
          </p>
        </div>
      </section>

      <section className="settings-section">
        <div className="settings-intro">
          <h2>Datenschutz &amp; Updates</h2>
          <p>Klare Grenzen für Netzwerk und Daten.</p>
        </div>
        <div className="panel settings-panel">
          <div className="setting-line">
            <div className="setting-line-text">
              <strong>Lokale Daten</strong>
              <span>Kein Konto, keine Cloud und kein automatischer Plattformzugriff.</span>
            </div>
            <ShieldCheck className="setting-shield" size={20} aria-hidden="true" />
          </div>
          <UpdateSetting
            update={props.update}
            updateStatus={props.updateStatus}
            updateProgress={props.updateProgress}
            updateError={props.updateError}
            lastUpdateCheck={props.lastUpdateCheck}
            onCheckUpdates={props.onCheckUpdates}
            onInstallUpdate={props.onInstallUpdate}
          />
          <button
            type="button"
            className="text-button settings-export"
            disabled={busy}
            onClick={() => void action(() => backend.exportFile("json"), "Daten exportiert.")}
          >
            Daten exportieren <ArrowRight size={14} aria-hidden="true" />
          </button>
        </div>
      </section>

      {exampleCount > 0 && (
        <section className="settings-section">
          <div className="settings-intro">
            <h2>Beispieldaten</h2>
            <p>Nur auf deinen Wunsch eingefügt.</p>
          </div>
          <div className="panel settings-panel">
            <div className="setting-line">
              <div className="setting-line-text">
                <strong>{exampleCount} Beispielartikel</strong>
                <small>Eigene Artikel bleiben erhalten.</small>
              </div>
              <button type="button" className="text-button danger-text" onClick={() => setExamplesDialog(true)}>
                Beispiele löschen
              </button>
            </div>
          </div>
        </section>
      )}

      <div className="settings-save">
        <button type="button" className="button button-primary" disabled={busy} onClick={save}>
          Einstellungen speichern
        </button>
      </div>

      {examplesDialog && (
        <Dialog title="Beispieldaten löschen" onClose={() => setExamplesDialog(false)}>
          <div className="dialog-body">
            <p>Alle Beispielartikel und ihre Verkaufsvorgänge werden entfernt. Eigene Daten bleiben erhalten.</p>
          </div>
          <div className="form-footer">
            <div className="form-footer-buttons">
              <button type="button" className="button button-secondary" onClick={() => setExamplesDialog(false)}>
                Abbrechen
              </button>
              {/* Stays enabled while busy: a second removal finds nothing left and answers 0. */}
              <button type="button" className="button button-danger" onClick={() => void removeExamples()}>
                Beispiele löschen
              </button>
            </div>
          </div>
        </Dialog>
      )}
    </section>
  );
}
