// The inline expense and task forms go away when they are saved or closed, and with them the
// control that had the focus. The focus goes back to the control that opened the form ("Ausgabe
// erfassen", a row's pencil), so the keyboard stays where the user was in the screen.

import { useCallback, useRef } from "react";
import { focusLostOrIn } from "../../lib/focus";

export function useFormOpener() {
  const formRef = useRef<HTMLFormElement>(null);
  const opener = useRef<HTMLElement | null>(null);

  /** Call when the form opens: remembers the control that opened it. */
  const remember = useCallback(() => {
    const active = document.activeElement;
    if (active instanceof HTMLElement && !formRef.current?.contains(active)) opener.current = active;
  }, []);

  /** Call when the form closes: hands the focus back if it was in the form or is lost. */
  const giveBack = useCallback(() => {
    const back = opener.current;
    opener.current = null;
    if (focusLostOrIn(formRef.current) && back?.isConnected) back.focus();
  }, []);

  return { formRef, remember, giveBack };
}
