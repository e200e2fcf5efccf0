// Calendar dates are "YYYY-MM-DD" texts and compare as texts. Which "today" a computation uses
// (UTC or local) is part of its behaviour, so both are named here.

const pad = (n: number) => String(n).padStart(2, "0");

// The current UTC date: the date part of the ISO time text.
export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

// The local calendar date of a moment.
export function localDateText(d: Date): string {
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

export function todayLocal(now: Date = new Date()): string {
  return localDateText(now);
}

const SQLITE_UTC = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,3})\d*)?$/;
const CALENDAR_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

// The moment of a time the backend wrote: SQLite's UTC "YYYY-MM-DD HH:MM:SS" (which carries no
// zone and would otherwise be read as local time), or an RFC 3339 text with its zone. Null for
// an empty or unreadable text.
export function parseBackendTime(text: string | null | undefined): Date | null {
  if (!text) return null;
  const m = SQLITE_UTC.exec(text.trim());
  let d: Date;
  if (m) {
    const [, y, mo, da, h, mi, s, ms] = m;
    d = new Date(Date.UTC(+y, +mo - 1, +da, +h, +mi, +s, ms ? +ms.padEnd(3, "0") : 0));
    // Reject what Date.UTC would silently roll over (month 13, day 32, 25 o'clock).
    if (d.getUTCMonth() !== +mo - 1 || d.getUTCDate() !== +da || d.getUTCHours() !== +h) return null;
  } else {
    d = new Date(text);
  }
  return Number.isNaN(d.getTime()) ? null : d;
}

// A "YYYY-MM-DD" text as the local calendar day it names (midnight local), never shifted by the
// time zone; null when it is not such a date.
export function parseLocalDate(text: string | null | undefined): Date | null {
  const m = text ? CALENDAR_DATE.exec(text) : null;
  if (!m) return null;
  const d = new Date(+m[1], +m[2] - 1, +m[3]);
  return d.getMonth() === +m[2] - 1 && d.getDate() === +m[3] ? d : null;
}

// "12月20日" of a "YYYY-MM-DD" calendar date, the same day in every time zone; other texts are
// returned unchanged.
export function monthDayText(date: string): string {
  const d = parseLocalDate(date);
  return d ? `${d.getMonth() + 1}月${d.getDate()}日` : date;
}

// The calendar date `days` after a "YYYY-MM-DD" date, counted on the calendar (never shifted by
// the time zone or a daylight-saving change); null when the text is not such a date.
export function addCalendarDays(date: string, days: number): string | null {
  const d = parseLocalDate(date);
  if (!d) return null;
  return localDateText(new Date(d.getFullYear(), d.getMonth(), d.getDate() + days));
}

// A moment as local "YYYY-MM-DD HH:MM:SS", the form of the backend's local-time fields (a
// reminder's remind_at).
export function localDateTimeText(d: Date): string {
  return `${localDateText(d)} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
}

// How long from `now` until the next check of the clock: just past the next whole minute, which
// every midnight (UTC and local) is, so that a day's change is seen at once and a clock set anew
// or a machine that slept within a minute.
export function msUntilNextMinute(now: Date): number {
  return 60_000 - (now.getTime() % 60_000) + 50;
}
