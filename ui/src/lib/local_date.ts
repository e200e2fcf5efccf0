// Calendar dates as the widgets exchange them: local "YYYY-MM-DD" texts, never shifted by the
// time zone.
const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

const pad2 = (n: number) => String(n).padStart(2, "0");

// The local calendar date of a Date as "YYYY-MM-DD".
export function toLocalDateText(d: Date): string {
  return `${String(d.getFullYear()).padStart(4, "0")}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

// A "YYYY-MM-DD" text as local midnight of that day; null for anything else or an impossible date.
export function parseLocalDate(text: string | null | undefined): Date | null {
  const m = text ? DATE_RE.exec(text) : null;
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(y, mo - 1, d);
  date.setFullYear(y); // years below 100 would otherwise map to 19xx
  if (date.getFullYear() !== y || date.getMonth() !== mo - 1 || date.getDate() !== d) return null;
  return date;
}

// "2025-03-09" -> "2025/03/09"; other texts are returned unchanged.
export function formatDateSlashes(text: string): string {
  return DATE_RE.test(text) ? text.replaceAll("-", "/") : text;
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

// The date picker's quick choices, from the local date of `now`.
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
  ].map((p) => ({ label: p.label, date: toLocalDateText(p.date) }));
}
