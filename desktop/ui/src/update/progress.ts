// Byte counting of an update download: turns the facility's events into the whole percentage the
// banner and the settings line show, or null while the total length is unknown.
import type { DownloadEvent } from "./facility";

export interface DownloadCount {
  total: number;
  received: number;
  progress: number | null;
}

export const noDownload: DownloadCount = { total: 0, received: 0, progress: null };

/** The count after one event; chunks beyond the announced total never show more than 100. */
export function countDownload(count: DownloadCount, event: DownloadEvent): DownloadCount {
  switch (event.event) {
    case "Started": {
      const total = event.contentLength ?? 0;
      return { total, received: 0, progress: total > 0 ? 0 : null };
    }
    case "Progress": {
      const received = count.received + event.chunkLength;
      const progress = count.total > 0 ? Math.min(100, Math.round((received / count.total) * 100)) : null;
      return { total: count.total, received, progress };
    }
    case "Finished":
      return { ...count, progress: 100 };
  }
}
