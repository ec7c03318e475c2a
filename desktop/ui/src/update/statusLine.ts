// The status text of the "Updates" line on the settings page, chosen from the frame's update state.
import type { FoundUpdate } from "./facility";
import type { UpdateStatus } from "./useUpdateFlow";

const IDLE_TEXT = "Signierte Updates werden nur bei konfiguriertem Endpunkt gesucht.";

/** Hour and minute of a local time in German form, e.g. 09:05. */
export function checkTimeText(time: Date): string {
  return time.toLocaleTimeString("de-DE", { hour: "2-digit", minute: "2-digit" });
}

export function updateStatusText(
  status: UpdateStatus,
  update: FoundUpdate | null,
  error: string,
  lastCheck: Date | null,
): string {
  let text: string;
  if (status === "checking") text = "Suche nach einer signierten neuen Version …";
  else if (status === "available" || update) text = `Version ${update?.version ?? ""} ist verfügbar.`;
  else if (status === "current") text = "Quorvel ist aktuell.";
  else if (status === "error") text = error;
  else text = IDLE_TEXT;
  if (lastCheck && status !== "checking") text += ` Zuletzt geprüft: ${checkTimeText(lastCheck)} Uhr.`;
  return text;
}

/**
 * True when the status text itself is the update error. Otherwise a set error needs its own line:
 * a failed installation, and a failed manual check while a found update names the status.
 */
export function statusTextIsError(status: UpdateStatus, update: FoundUpdate | null): boolean {
  return status === "error" && !update;
}
