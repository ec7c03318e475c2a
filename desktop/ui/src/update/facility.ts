// The shell's update facility as the page sees it: a check with a time-out, and a download and
// installation that reports its progress. The shell does not offer it to the page yet, so both
// fail; the automatic check at start swallows that failure, a manual check reports it.

export interface FoundUpdate {
  version: string;
  currentVersion: string;
  body: string;
}

export type DownloadEvent =
  | { event: "Started"; contentLength?: number }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

export interface UpdateFacility {
  check(timeoutMs: number): Promise<FoundUpdate | null>;
  downloadAndInstall(update: FoundUpdate, onEvent: (event: DownloadEvent) => void): Promise<void>;
}

const unavailable = () => Promise.reject("Die Update-Funktion ist nicht verfügbar.");

export const updateFacility: UpdateFacility = {
  check: unavailable,
  downloadAndInstall: unavailable,
};
