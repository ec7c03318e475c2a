// The "Updates" line of the settings page: what the last check found, the download's progress,
// a failed installation or check, and the buttons for a manual check and the installation.
import { RefreshCw } from "lucide-react";
import type { FoundUpdate } from "./facility";
import type { UpdateStatus } from "./useUpdateFlow";
import { UpdateProgress } from "./UpdateBanner";
import { statusTextIsError, updateStatusText } from "./statusLine";

export interface UpdateSettingProps {
  update: FoundUpdate | null;
  updateStatus: UpdateStatus;
  updateProgress: number | null;
  updateError: string;
  lastUpdateCheck: Date | null;
  onCheckUpdates: () => void;
  onInstallUpdate: () => void;
}

export function UpdateSetting(props: UpdateSettingProps) {
  const { update, updateStatus, updateProgress, updateError, lastUpdateCheck } = props;
  const checking = updateStatus === "checking";
  const installing = updateStatus === "installing";
  return (
    <div className="setting-line update-setting">
      <div className="setting-line-text">
        <strong>Updates</strong>
        <span aria-live="polite">{updateStatusText(updateStatus, update, updateError, lastUpdateCheck)}</span>
        {installing && <UpdateProgress progress={updateProgress} wrapClass="update-progress-wrap" />}
        {updateError !== "" && !statusTextIsError(updateStatus, update) && (
          <span className="update-error" role="alert">
            {updateError}
          </span>
        )}
      </div>
      <div className="update-actions">
        <button
          type="button"
          className="button button-secondary"
          disabled={checking || installing}
          aria-busy={checking}
          onClick={props.onCheckUpdates}
        >
          <RefreshCw size={15} aria-hidden="true" /> {checking ? "Suche läuft …" : "Updates suchen"}
        </button>
        {update && (
          <button
            type="button"
            className="button button-primary"
            disabled={installing}
            aria-busy={installing}
            onClick={props.onInstallUpdate}
          >
            {installing ? "Installiere …" : "Herunterladen & installieren"}
          </button>
        )}
      </div>
    </div>
  );
}
