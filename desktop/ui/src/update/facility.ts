// The shell's update facility as the page sees it: a check with a time-out, and a download and
// installation that reports its progress. Both travel over the command channel as the shell's
// own commands; the progress arrives as "quorvel-update" events on the window while the
// download runs.
import { invoke } from "../ipc";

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

const EVENT_NAME = "quorvel-update";

interface CheckAnswer {
  version: string;
  currentVersion: string;
  body?: string | null;
}

export const updateFacility: UpdateFacility = {
  async check(timeoutMs) {
    const found = (await invoke("update_check", { timeout: timeoutMs })) as CheckAnswer | null;
    if (found == null) return null;
    return { version: found.version, currentVersion: found.currentVersion, body: found.body ?? "" };
  },
  // The shell installs only the release its last check found; the page names none.
  async downloadAndInstall(_update, onEvent) {
    const listener = (e: Event) => onEvent((e as CustomEvent<DownloadEvent>).detail);
    window.addEventListener(EVENT_NAME, listener);
    try {
      await invoke("update_download_and_install", { restart: true });
    } finally {
      window.removeEventListener(EVENT_NAME, listener);
    }
  },
};
