// The five-step setup shown until the settings say onboarded: how the user sells, where, which
// figures the overview shows, and an optional backup folder. Nothing is stored before one of the
// two start buttons hands the choices to the frame; until then a failed finish keeps them here.

import { useLayoutEffect, useRef, useState } from "react";
import { ArrowLeft, ArrowRight, Check } from "lucide-react";
import type { Settings, SettingsPatch, UsageType } from "../types";
import { backend } from "../backend";
import { LedgerStrip } from "../components/LedgerStrip";
import { productIcon } from "../app/LoadingView";
import { focusLostOrIn, keepFocusInSight, moveFocus, pageHeading, usable } from "../lib/focus";
import { platformChoices } from "../lib/statuses";
import { chosenFolder, dashboardModules, toggleName } from "./settings/choices";
import "../styles/settings.css";
import "../styles/onboarding.css";

export interface OnboardingProps {
  initial: Settings;
  onComplete: (choices: SettingsPatch, withExamples: boolean) => void;
  error: string;
  busy: boolean;
}

const STEP_COUNT = 5;
const KICKERS = ["DEIN VERKAUFSBUCH", "DEIN RHYTHMUS", "DEINE PLATTFORMEN", "DEINE ÜBERSICHT", "BEREIT ZUM START"];
const USAGE_CARDS: readonly { type: UsageType; text: string }[] = [
  { type: "Gelegentlich", text: "Einzelne Fundstücke und Verkäufe" },
  { type: "Regelmäßig", text: "Laufend neue Artikel und Verkäufe" },
];

export function Onboarding({ initial, onComplete, error, busy }: OnboardingProps) {
  const [step, setStep] = useState(1);
  // Every member as loaded, so saved views and the last check date travel back unchanged.
  const [choices, setChoices] = useState<Settings>(() => ({ ...initial }));

  // The footer's buttons keep the focus while the step above them changes its height, which can
  // carry the focused button out of the window; no focus moves then, so the watch is asked here.
  // A button that goes with its step ("Weiter" and "Überspringen" on the last, "Zurück" disabled
  // on the first) hands the focus to the new step's heading, where its reading starts.
  const shownStep = useRef(step);
  useLayoutEffect(() => {
    if (shownStep.current === step) return;
    shownStep.current = step;
    const active = document.activeElement;
    if (focusLostOrIn() || (active instanceof HTMLElement && !usable(active))) moveFocus(pageHeading());
    else keepFocusInSight();
  }, [step]);

  const change = (patch: Partial<Settings>) => setChoices((current) => ({ ...current, ...patch }));
  const forward = () => setStep((s) => Math.min(STEP_COUNT, s + 1));
  const back = () => setStep((s) => Math.max(1, s - 1));

  const chooseFolder = async () => {
    try {
      const folder = chosenFolder(await backend.selectBackupFolder());
      if (folder !== null) change({ backupFolder: folder });
    } catch {
      // A failed folder dialog changes nothing and says nothing.
    }
  };

  const finish = (withExamples: boolean) => {
    if (busy) return;
    onComplete(choices, withExamples);
  };

  return (
    <main className="onboarding-shell">
      <div className="onboarding-top">
        <div className="onboarding-brand">
          <img className="brand-logo" src={productIcon} alt="" aria-hidden="true" />
          <strong>Quorvel</strong>
        </div>
        <span className="onboarding-step">{`Einrichtung · ${step} von ${STEP_COUNT}`}</span>
      </div>
      <div
        className="onboarding-progress"
        role="progressbar"
        aria-label={`Schritt ${step} von ${STEP_COUNT}`}
        aria-valuemin={1}
        aria-valuemax={STEP_COUNT}
        aria-valuenow={step}
      >
        <div className="onboarding-progress-bar" style={{ width: `${(step / STEP_COUNT) * 100}%` }} />
      </div>

      <div className="onboarding-card">
        <p className="onboarding-kicker">{KICKERS[step - 1]}</p>

        {step === 1 && (
          <>
            <div className="welcome-signature" aria-hidden="true">
              <span className="welcome-rule" />
              <span>BESTAND</span>
              <span>→</span>
              <span>VERKAUF</span>
              <span>→</span>
              <span>GEWINN</span>
            </div>
            <h1 className="onboarding-title">
              Alles im Blick.
              <br />
              <em>Ganz bei dir.</em>
            </h1>
            <p className="onboarding-lead">
              Erfasse Artikel, Verkäufe und Ausgaben an einem Ort. Deine Daten bleiben auf deinem Gerät – ohne Konto und
              ohne Plattformzugriff.
            </p>
            <LedgerStrip />
          </>
        )}

        {step === 2 && (
          <>
            <h1 className="onboarding-title">Wie verkaufst du?</h1>
            <p className="onboarding-lead">
              Wir passen Hinweise und Einstieg an deinen Alltag an. Du kannst das später ändern.
            </p>
            <div className="choice-grid">
              {USAGE_CARDS.map(({ type, text }) => {
                const selected = choices.usageType === type;
                return (
                  <button
                    key={type}
                    type="button"
                    className={selected ? "choice-card selected" : "choice-card"}
                    aria-pressed={selected}
                    onClick={() => change({ usageType: type })}
                  >
                    <span className="choice-title">
                      {type}
                      {selected && <Check size={16} aria-hidden="true" />}
                    </span>
                    <span className="choice-text">{text}</span>
                  </button>
                );
              })}
            </div>
          </>
        )}

        {step === 3 && (
          <>
            <h1 className="onboarding-title">Wo verkaufst du?</h1>
            <p className="onboarding-lead">
              Die Auswahl hilft dir beim Sortieren. Quorvel verbindet sich mit keiner Plattform.
            </p>
            <div className="chip-grid">
              {platformChoices.map((name) => {
                const selected = choices.platforms.includes(name);
                return (
                  <button
                    key={name}
                    type="button"
                    className={selected ? "select-chip selected" : "select-chip"}
                    aria-pressed={selected}
                    onClick={() => change({ platforms: toggleName(choices.platforms, name) })}
                  >
                    {selected && <Check size={14} aria-hidden="true" />}
                    {name}
                  </button>
                );
              })}
            </div>
          </>
        )}

        {step === 4 && (
          <>
            <h1 className="onboarding-title">Was zählt für dich?</h1>
            <p className="onboarding-lead">Wähle die Kennzahlen für deine Startseite.</p>
            <div className="onboarding-checks">
              {dashboardModules.map(({ name, description }) => (
                <label key={name} className="check-row">
                  <input
                    type="checkbox"
                    checked={choices.dashboardModules.includes(name)}
                    onChange={() => change({ dashboardModules: toggleName(choices.dashboardModules, name) })}
                  />
                  <span className="check-text">
                    <strong>{name}</strong>
                    <small>{description}</small>
                  </span>
                </label>
              ))}
            </div>
          </>
        )}

        {step === 5 && (
          <>
            <h1 className="onboarding-title">Dein Startpunkt.</h1>
            <p className="onboarding-lead">Du kannst später jederzeit exportieren und einen Backup-Ordner festlegen.</p>
            <div className="folder-select">
              <div className="folder-select-text">
                <strong>Backup-Ordner</strong>
                <span className="break">
                  {choices.backupFolder === "" ? "Optional · noch nicht gewählt" : choices.backupFolder}
                </span>
              </div>
              <button type="button" className="button button-secondary" onClick={() => void chooseFolder()}>
                Ordner wählen
              </button>
            </div>
            <div className="start-actions">
              <button type="button" className="button button-primary" disabled={busy} onClick={() => finish(false)}>
                Ersten Artikel erfassen <ArrowRight size={15} aria-hidden="true" />
              </button>
              <button type="button" className="button button-secondary" disabled={busy} onClick={() => finish(true)}>
                Mit Beispieldaten starten
              </button>
            </div>
            <p className="fine-print">
              Beispieldaten werden nur auf Wunsch eingefügt und können in Einstellungen gelöscht werden.
            </p>
          </>
        )}

        {error !== "" && (
          <p className="field-error onboarding-error" role="alert">
            {error}
          </p>
        )}

        <div className="onboarding-footer">
          <button type="button" className="button button-ghost" disabled={step === 1 || busy} onClick={back}>
            <ArrowLeft size={15} aria-hidden="true" /> Zurück
          </button>
          {step < STEP_COUNT && (
            <div className="onboarding-forward">
              <button type="button" className="button button-ghost" onClick={forward}>
                Überspringen
              </button>
              <button type="button" className="button button-primary" onClick={forward}>
                Weiter <ArrowRight size={15} aria-hidden="true" />
              </button>
            </div>
          )}
        </div>
      </div>
      <p className="onboarding-bottom">Privat. Lokal. Klar.</p>
    </main>
  );
}
