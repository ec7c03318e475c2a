// The frame's hold on the core: the last load_data answer, the error banner's text, the notice,
// and runAction, the one road every changing action takes (busy flag, reload, confirmation).

import { useCallback, useState } from "react";
import { backend } from "../backend";
import { errorText } from "../ipc";
import type { LoadDataResult } from "../types";

export type RunAction = (action: () => Promise<unknown>, successText: string) => Promise<boolean>;

export function useFrameData() {
  const [data, setData] = useState<LoadDataResult | null>(null);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const [busy, setBusy] = useState(false);

  /** Fetches the whole data set again; a failure keeps the old data and fills the banner. */
  const reloadData = useCallback(async () => {
    try {
      const next = await backend.load();
      setData(next);
      setError("");
    } catch (e) {
      setError(errorText(e));
    }
  }, []);

  /** True when the action completed; false when a file dialog was cancelled (null) or it failed. */
  const runAction: RunAction = useCallback(
    async (action, successText) => {
      setBusy(true);
      setError("");
      try {
        const value = await action();
        if (value === null) return false;
        await reloadData();
        setNotice(successText);
        return true;
      } catch (e) {
        setError(errorText(e));
        return false;
      } finally {
        setBusy(false);
      }
    },
    [reloadData],
  );

  return { data, error, setError, notice, setNotice, busy, reloadData, runAction };
}
