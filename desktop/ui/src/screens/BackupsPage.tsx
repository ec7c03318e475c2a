// Backup export, CSV exports and restore. For now it shows its heading; the cards follow.

import type { LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import { PageHeading } from "../components/PageHeading";

export interface BackupsPageProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
}

export function BackupsPage(_props: BackupsPageProps) {
  return (
    <section className="page backups-page">
      <PageHeading eyebrow="DEINE DATEN" title="Backups & Export" subtitle="Du entscheidest, wo deine Sicherungen liegen." />
    </section>
  );
}
