// The inline expense and task forms go away when they are saved or closed, and with them the
// control that had the focus. The focus goes back to the control that opened the form ("Ausgabe
// erfassen", a row's pencil), or near where it was when that control is gone (its row deleted),
// so the keyboard stays where the user was in the screen.

import { useCallback, useLayoutEffect, useRef } from "react";
import { firstFocusIn, focusLostOrIn, focusNear, moveFocus, placeOf, type Place } from "../../lib/focus";

/** `formKey` changes each time the form is opened afresh; its first field then takes the focus. */
export function useFormOpener(formKey: number) {
  const formRef = useRef<HTMLFormElement>(null);
  const opener = useRef<Place | null>(null);

  useLayoutEffect(() => {
    if (formRef.current) moveFocus(firstFocusIn(formRef.current));
  }, [formKey]);

  /** Call when the form opens: remembers the control that opened it. */
  const remember = useCallback(() => {
    const active = document.activeElement;
    if (active instanceof HTMLElement && !formRef.current?.contains(active)) opener.current = placeOf(active);
  }, []);

  /** Call when the form closes: hands the focus back if it was in the form or is lost. */
  const giveBack = useCallback(() => {
    const back = opener.current;
    opener.current = null;
    if (back && focusLostOrIn(formRef.current)) focusNear(back);
  }, []);

  return { formRef, remember, giveBack };
}
