// The five-step setup shown until the settings say onboarded. For now it shows its first
// step's text; the steps and the finish follow.

import type { Settings, SettingsPatch } from "../types";
import { LedgerStrip } from "../components/LedgerStrip";

export interface OnboardingProps {
  initial: Settings;
  onComplete: (choices: SettingsPatch, withExamples: boolean) => void;
  error: string;
  busy: boolean;
}

export function Onboarding({ error }: OnboardingProps) {
  return (
    <main className="onboarding-shell">
      <div className="onboarding-card">
        {error && (
          <div className="error-banner" role="alert">
            {error}
          </div>
        )}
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
      </div>
    </main>
  );
}
