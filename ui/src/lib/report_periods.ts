// The periods of the AI assistant's reports, all on the local calendar: a day, a week from Monday
// to Sunday chosen by its offset from this week, and the labels of the history chips.
import { localDateText, parseLocalDate } from "./dates";

const WEEKDAYS = ["周日", "周一", "周二", "周三", "周四", "周五", "周六"] as const;

// The local date `days` calendar days from the given "YYYY-MM-DD" date.
export function shiftLocalDate(date: string, days: number): string {
  const d = parseLocalDate(date);
  if (!d) return date;
  d.setDate(d.getDate() + days);
  return localDateText(d);
}

// "2026-12-15 周二".
export function dayLabel(date: string): string {
  const d = parseLocalDate(date);
  return d ? `${date} ${WEEKDAYS[d.getDay()]}` : date;
}

export interface WeekRange {
  start: string;
  end: string;
  label: string;
}

// The Monday-to-Sunday week `offset` weeks from the current one (0 this week, -1 last week).
export function weekRange(offset: number, now: Date = new Date()): WeekRange {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const index = (today.getDay() + 6) % 7; // Monday 0 … Sunday 6
  const start = new Date(today);
  start.setDate(today.getDate() - index + 7 * offset);
  const end = new Date(start);
  end.setDate(start.getDate() + 6);
  const s = localDateText(start);
  const e = localDateText(end);
  return { start: s, end: e, label: `${s} ~ ${e}` };
}

// The week offset whose range starts at `startDate`: whole weeks between this week's Monday and
// that date, rounded (a stored week that does not start on a Monday lands on the nearest one).
export function weekOffsetOf(startDate: string, now: Date = new Date()): number {
  const from = parseLocalDate(weekRange(0, now).start);
  const to = parseLocalDate(startDate);
  if (!from || !to) return 0;
  const days = (to.getTime() - from.getTime()) / 86_400_000;
  return Math.round(days / 7);
}

// "12-01 ~ 12-07" of a week's dates.
export function weekChipLabel(startDate: string, endDate: string): string {
  return `${startDate.slice(-5)} ~ ${endDate.slice(-5)}`;
}
