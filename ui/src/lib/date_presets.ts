// The date picker's quick choices and the slash form of dates it shows. Dates are local
// "YYYY-MM-DD" texts, never shifted by the time zone.
import { localDateText } from "./dates";

const CALENDAR_DATE = /^\d{4}-\d{2}-\d{2}$/;

// "2025-03-09" -> "2025/03/09"; other texts are returned unchanged.
export function formatDateSlashes(text: string): string {
  return CALENDAR_DATE.test(text) ? text.replaceAll("-", "/") : text;
}

function addDays(d: Date, days: number): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days);
}

// The same day of the next month, or that month's last day when it is shorter.
function nextMonthSameDay(d: Date): Date {
  const lastOfNext = new Date(d.getFullYear(), d.getMonth() + 2, 0).getDate();
  return new Date(d.getFullYear(), d.getMonth() + 1, Math.min(d.getDate(), lastOfNext));
}

export interface DatePreset {
  label: string;
  date: string;
}

// The quick choices, from the local date of `now`.
export function datePresets(now: Date = new Date()): DatePreset[] {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const weekday = today.getDay(); // 0 = Sunday
  const nextMonday = weekday === 0 ? 1 : 8 - weekday;
  const weekend = weekday === 6 ? 7 : 6 - weekday;
  return [
    { label: "今天", date: today },
    { label: "明天", date: addDays(today, 1) },
    { label: "下周一", date: addDays(today, nextMonday) },
    { label: "本周末", date: addDays(today, weekend) },
    { label: "一周后", date: addDays(today, 7) },
    { label: "一个月后", date: nextMonthSameDay(today) },
  ].map((p) => ({ label: p.label, date: localDateText(p.date) }));
}
