// The error line of the expense and task forms. It is set when a submit fails its check and from
// then on follows the edits: each change checks the form again, so the line shows the first
// failure that is left and goes once the cause is corrected.

import { useEffect, useState } from "react";
import type { FieldValues, UseFormWatch } from "react-hook-form";
import type { FormCheck } from "./expenses";

export function useFormError<Values extends FieldValues>(
  watch: UseFormWatch<Values>,
  check: (values: Values) => FormCheck<unknown>,
): [string, (error: string) => void] {
  const [error, setError] = useState("");
  useEffect(() => {
    if (error === "") return undefined;
    const subscription = watch((values) => {
      const checked = check(values as Values);
      setError(checked.ok ? "" : checked.error);
    });
    return () => subscription.unsubscribe();
  }, [error, watch, check]);
  return [error, setError];
}
