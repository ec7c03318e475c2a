// Calendar dates ("YYYY-MM-DD"), month keys ("YYYY-MM") and their German texts. The texts are
// built from the date's own fields, not from the engine's locale data, so every web view agrees.

const MONTHS = [
  "Januar",
  "Februar",
  "März",
  "April",
  "Mai",
  "Juni",
  "Juli",
  "August",
  "September",
  "Oktober",
  "November",
  "Dezember",
];

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

function localDateKey(d: Date): string {
  return `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

function germanDate(d: Date): string {
  return `${pad(d.getDate())}.${pad(d.getMonth() + 1)}.${pad(d.getFullYear(), 4)}`;
}

/** Today in the local time zone. */
export function todayLocal(now: Date = new Date()): string {
  return localDateKey(now);
}

/** Today in UTC. Nothing the user reads is dated by it: a form proposes the local day. */
export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** The year and month of a date or timestamp text. */
export function monthKey(text: string): string {
  return text.slice(0, 7);
}

/**
 * The current local month; the overview and the analysis count it as "this month". It is the
 * month of the day the forms propose, so a sale and an expense entered together count together.
 */
export function currentMonthKey(now: Date = new Date()): string {
  return monthKey(todayLocal(now));
}

/**
 * "März 2026" for "2026-03", read from the key itself. A month's figures and its label therefore
 * name the same month in every time zone, whichever calendar the key was taken from.
 */
export function monthLabel(key: string): string {
  const m = /^(\d{4})-(\d{2})$/.exec(key);
  const month = m ? Number(m[2]) : 0;
  if (!m || month < 1 || month > 12) return key;
  return `${MONTHS[month - 1]} ${Number(m[1])}`;
}

const CALENDAR_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

// A calendar date names a day, not an instant: it is written from its own fields, so it shows
// as that very day wherever the window runs.
function calendarDay(date: string): string | null {
  const m = CALENDAR_DATE.exec(date);
  return m ? `${m[3]}.${m[2]}.${m[1]}` : null;
}

/** "DD.MM.YYYY" of a calendar date "YYYY-MM-DD"; "Ohne Termin" for an empty text. */
export function formatDate(date: string): string {
  if (date === "") return "Ohne Termin";
  return calendarDay(date) ?? date;
}

/**
 * "DD.MM.YYYY" of a timestamp in the local time zone; "—" for an empty text. A bare calendar
 * date (a sale's, a shipment's) is that very day, not midnight UTC seen from here.
 */
export function formatTimestamp(text: string): string {
  if (text === "") return "—";
  const day = calendarDay(text);
  if (day !== null) return day;
  const ms = parseTimestamp(text);
  return ms === null ? text : germanDate(new Date(ms));
}

// RFC 3339 read by hand: engines differ on fractions longer than milliseconds, and the core
// writes up to nine digits.
export function parseTimestamp(text: string): number | null {
  const m =
    /^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?([Zz]|([+-])(\d{2}):(\d{2})))?$/.exec(text);
  if (!m) return null;
  const [, y, mo, d, h = "0", mi = "0", s = "0", frac = "", , sign, oh = "0", om = "0"] = m;
  const millis = Number((frac + "000").slice(0, 3));
  const utc = Date.UTC(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s), millis);
  const offset = (Number(oh) * 60 + Number(om)) * 60_000 * (sign === "-" ? -1 : 1);
  const ms = utc - offset;
  return Number.isNaN(ms) ? null : ms;
}
