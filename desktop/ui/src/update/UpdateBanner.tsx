// The banner above the page while a newer version has been found, with the download's progress.

import type { UpdateFlow } from "./useUpdateFlow";

/** The download's bar and its line; the settings page wraps it in its own block class. */
export function UpdateProgress({
  progress,
  wrapClass = "update-progress-block",
}: {
  progress: number | null;
  wrapClass?: string;
}) {
  return (
    <div className={wrapClass}>
      <progress
        className="update-progress"
        max={100}
        value={progress ?? undefined}
        aria-label="Update wird heruntergeladen"
      />
      <span className="update-progress-text">
        {progress === null ? "Download wird vorbereitet …" : `${progress}% heruntergeladen`}
      </span>
    </div>
  );
}

export function UpdateBanner({ flow }: { flow: UpdateFlow }) {
  const { update, updateStatus, updateProgress, updateError, installUpdate } = flow;
  if (!update) return null;
  const installing = updateStatus === "installing";
  const notes = update.body ? ` · ${update.body}` : " · Eine neue Version ist verfügbar.";
  return (
    <div className="update-banner" role="status">
      <div className="update-banner-text">
        <strong>Update {update.version} bereit</strong>
        <span>
          {update.currentVersion} → {update.version}
          {notes}
        </span>
        {installing && <UpdateProgress progress={updateProgress} />}
        {updateError && (
          <span className="update-error" role="alert">
            {updateError}
          </span>
        )}
      </div>
      <button
        type="button"
        className="button button-primary"
        disabled={installing}
        aria-busy={installing}
        onClick={() => void installUpdate()}
      >
        {installing ? "Update wird installiert …" : "Herunterladen & installieren"}
      </button>
    </div>
  );
}
