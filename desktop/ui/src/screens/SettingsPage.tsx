// Usage type, platforms, overview figures, data location, backup folder, updates and example
// data. For now it shows its heading; the sections follow.

import type { LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import type { FoundUpdate } from "../update/facility";
import type { UpdateStatus } from "../update/useUpdateFlow";
import { PageHeading } from "../components/PageHeading";

export interface SettingsPageProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
  update: FoundUpdate | null;
  updateStatus: UpdateStatus;
  updateProgress: number | null;
  updateError: string;
  lastUpdateCheck: Date | null;
  onCheckUpdates: () => void;
  onInstallUpdate: () => void;
}

export function SettingsPage(_props: SettingsPageProps) {
  return (
    <section className="page settings-page">
      <PageHeading eyebrow="DEIN ARBEITSBEREICH" title="Einstellungen" />
    </section>
  );
}
