// Update state of the frame: the automatic check at start (at most once per UTC day, silent on
// failure), the manual check of the settings page, and the download with its progress.

import { useCallback, useRef, useState } from "react";
import { backend } from "../backend";
import { errorText } from "../ipc";
import { updateFacility, type DownloadEvent, type FoundUpdate, type UpdateFacility } from "./facility";
import { countDownload, noDownload } from "./progress";

export type UpdateStatus = "idle" | "checking" | "available" | "current" | "error" | "installing";

export interface UpdateFlow {
  update: FoundUpdate | null;
  updateStatus: UpdateStatus;
  updateProgress: number | null;
  updateError: string;
  lastUpdateCheck: Date | null;
  checkForUpdate: (manual: boolean) => Promise<void>;
  installUpdate: () => Promise<void>;
}

const CHECK_TIMEOUT_MS = 10_000;
const CHECK_FAILED = "Die Update-Suche konnte nicht abgeschlossen werden. Bitte später erneut versuchen.";
const INSTALL_FAILED = "Das Update konnte nicht installiert werden. Prüfe deine Verbindung und versuche es erneut.";
// The shell's texts for a package it refused to trust (signature, signed version or platform)
// open with this; they name the reason, which no connection hint would fix.
const INSTALL_REFUSED = "Das Update wurde abgelehnt: ";

/** The message of a failed installation: the shell's refusal as it is, else the connection hint. */
export function installFailureText(reason: unknown): string {
  const text = errorText(reason);
  return text.startsWith(INSTALL_REFUSED) ? text : INSTALL_FAILED;
}

export function useUpdateFlow(
  showNotice: (text: string) => void,
  clearError: () => void,
  facility: UpdateFacility = updateFacility,
): UpdateFlow {
  const [update, setUpdate] = useState<FoundUpdate | null>(null);
  const [updateStatus, setStatus] = useState<UpdateStatus>("idle");
  const [updateProgress, setProgress] = useState<number | null>(null);
  const [updateError, setUpdateError] = useState("");
  const [lastUpdateCheck, setLastCheck] = useState<Date | null>(null);
  // The install guard must see the status of this very moment, not of the last render.
  const live = useRef({ update, updateStatus });
  live.current = { update, updateStatus };

  const checkForUpdate = useCallback(
    async (manual: boolean) => {
      if (manual) {
        setStatus("checking");
        setUpdateError("");
        setProgress(null);
      }
      // A check pressed before an installation may end while it runs: the installation holds the
      // flow then, and its buttons stay disabled until it ends.
      const installing = () => live.current.updateStatus === "installing";
      try {
        await backend.updaterConfigured();
        if (!manual && !(await backend.updateCheckDue())) return;
        const found = await facility.check(CHECK_TIMEOUT_MS);
        if (installing()) return;
        setUpdate(found);
        setLastCheck(new Date());
        setStatus(found ? "available" : "current");
        if (manual && !found) showNotice("Quorvel ist aktuell.");
      } catch {
        if (manual && !installing()) {
          setStatus("error");
          setUpdateError(CHECK_FAILED);
        }
      }
    },
    [showNotice, facility],
  );

  const installUpdate = useCallback(async () => {
    const found = live.current.update;
    if (!found || live.current.updateStatus === "installing") return;
    live.current.updateStatus = "installing";
    setStatus("installing");
    setProgress(null);
    setUpdateError("");
    clearError();
    let count = noDownload;
    const onEvent = (event: DownloadEvent) => {
      count = countDownload(count, event);
      setProgress(count.progress);
    };
    try {
      await facility.downloadAndInstall(found, onEvent);
      showNotice(`Quorvel wird auf Version ${found.version} aktualisiert.`);
    } catch (reason) {
      setStatus("available");
      setUpdateError(installFailureText(reason));
    }
  }, [showNotice, clearError, facility]);

  return { update, updateStatus, updateProgress, updateError, lastUpdateCheck, checkForUpdate, installUpdate };
}
