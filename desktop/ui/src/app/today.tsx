// Today's local date as the frame hands it to the screens and forms, so that a window left open
// over midnight turns to the new day by itself: this month's figures, the overdue marks and the
// day a form proposes follow without any action and without reloading the data.
//
// One timer is set for just after the next local midnight. The clock may jump meanwhile (the
// machine sleeps, the zone or the time is changed), so the day is also read again every half
// minute and whenever the window is shown again; a day that has not changed redraws nothing.

import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from "react";
import { todayLocal } from "../lib/dates";

const CHECK_EVERY_MS = 30_000;
// Past midnight by a little, so that a timer firing a hair early still finds the new day.
const PAST_MIDNIGHT_MS = 200;

/** Milliseconds from `now` until just after the next local midnight. */
export function untilNextDay(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return Math.max(next.getTime() - now.getTime(), 0) + PAST_MIDNIGHT_MS;
}

/** Today's local date "YYYY-MM-DD", renewed at local midnight while the page stays open. */
export function useLocalDay(): string {
  const [today, setToday] = useState(() => todayLocal());
  useEffect(() => {
    let midnight: number | undefined;
    const check = () => {
      setToday(todayLocal());
      window.clearTimeout(midnight);
      midnight = window.setTimeout(check, untilNextDay(new Date()));
    };
    const onShown = () => {
      if (document.visibilityState === "visible") check();
    };
    check();
    const every = window.setInterval(check, CHECK_EVERY_MS);
    document.addEventListener("visibilitychange", onShown);
    return () => {
      window.clearTimeout(midnight);
      window.clearInterval(every);
      document.removeEventListener("visibilitychange", onShown);
    };
  }, []);
  return today;
}

const TodayContext = createContext<string | null>(null);

/** Gives its children the one local day the frame keeps. */
export function TodayProvider({ children }: { children: ReactNode }) {
  const today = useLocalDay();
  return <TodayContext.Provider value={today}>{children}</TodayContext.Provider>;
}

/**
 * Today's local date "YYYY-MM-DD". Inside the frame it is the frame's day, which turns at
 * midnight; a component shown on its own reads the clock as it is drawn.
 */
export function useToday(): string {
  return useContext(TodayContext) ?? todayLocal();
}

/**
 * Keeps a form's proposed date on today: when the day turns while the form is open and its date
 * field still holds the day that was today, the field takes the new day. A day the user chose
 * otherwise stays, and so does a stored date being edited (`proposes` false).
 */
export function useProposedDay(proposes: boolean, read: () => string, write: (day: string) => void): void {
  const today = useToday();
  const before = useRef(today);
  useEffect(() => {
    const yesterday = before.current;
    before.current = today;
    if (proposes && yesterday !== today && read() === yesterday) write(today);
  }, [today, proposes, read, write]);
}
