// Day counts and their texts for the progress log and the people page.
import { parseBackendTime, parseLocalDate } from "./dates";

const DAY_MS = 86_400_000;

// Whole local calendar days from the day `date` ("YYYY-MM-DD") to the day of `now`; negative for
// a day still to come. Null when `date` is not a calendar date.
export function calendarDaysSince(date: string, now: Date = new Date()): number | null {
  const then = parseLocalDate(date);
  if (!then) return null;
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  // Rounding absorbs the hour a daylight-saving change adds or takes.
  return Math.round((today.getTime() - then.getTime()) / DAY_MS);
}

// The age of a progress entry by its day: 今天, 昨天, 前天, n天前, n周前, n个月前, n年前; a day
// still to come reads 明天, 后天 or n天后.
export function progressDayText(occurredAt: string, now: Date = new Date()): string {
  const n = calendarDaysSince(occurredAt, now);
  if (n === null) return occurredAt;
  if (n < 0) return n === -1 ? "明天" : n === -2 ? "后天" : `${-n}天后`;
  if (n === 0) return "今天";
  if (n === 1) return "昨天";
  if (n === 2) return "前天";
  if (n < 7) return `${n}天前`;
  if (n < 30) return `${Math.floor(n / 7)}周前`;
  if (n < 365) return `${Math.floor(n / 30)}个月前`;
  return `${Math.floor(n / 365)}年前`;
}

// Whole days (rounded down) from a moment to now, never below 0. A backend stamp is UTC; a
// calendar date counts from its midnight UTC.
export function wholeDaysSince(text: string | null | undefined, now: Date = new Date()): number {
  const then = parseBackendTime(text);
  if (!then) return 0;
  return Math.max(0, Math.floor((now.getTime() - then.getTime()) / DAY_MS));
}

// How long ago a record changed, for the people page: 今天, 昨天, n天前, n周前, n月前.
export function personRecencyText(text: string | null | undefined, now: Date = new Date()): string {
  if (!text) return "";
  const days = wholeDaysSince(text, now);
  if (days === 0) return "今天";
  if (days === 1) return "昨天";
  if (days < 7) return `${days}天前`;
  if (days < 30) return `${Math.floor(days / 7)}周前`;
  return `${Math.floor(days / 30)}月前`;
}
