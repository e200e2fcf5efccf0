// Derived texts and choices of an action row and the detail panel. Pure functions over the
// fields of an action.

import { parseBackendTime } from "./dates";

// The stored completion time (UTC) in the local time zone: "2024-03-05 14:07:09" -> "3月5日
// 22:07 完成" in UTC+8. An unreadable text is shown as it is.
export function completionText(completedAt: string): string {
  const d = parseBackendTime(completedAt);
  if (!d) return `${completedAt} 完成`;
  const hm = `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
  return `${d.getMonth() + 1}月${d.getDate()}日 ${hm} 完成`;
}

// The age of the latest progress entry. `created` is the entry's moment, `now` the current one.
export function progressAgeText(created: Date, now: Date): string {
  const d = now.getTime() - created.getTime();
  const minutes = Math.floor(d / 60000);
  const hours = Math.floor(d / 3600000);
  const days = Math.floor(d / 86400000);
  if (minutes < 1) return "刚刚更新";
  if (minutes < 60) return `${minutes}分钟前更新`;
  if (hours < 24) return `${hours}小时前更新`;
  if (days < 7) return `${days}天前更新`;
  return `${created.toLocaleDateString()} 更新`;
}

interface FieldValues {
  due_date: string | null;
  scheduled_date: string | null;
  time_estimate: number | null;
  energy_level: string | null;
}

export type PanelField = "due_date" | "scheduled_date" | "time_estimate" | "energy_level";

// Which of the four optional fields have a value (an empty date or an estimate of 0 has none).
export function filledFields(a: FieldValues): Record<PanelField, boolean> {
  return {
    due_date: !!a.due_date,
    scheduled_date: !!a.scheduled_date,
    time_estimate: a.time_estimate != null && a.time_estimate !== 0,
    energy_level: !!a.energy_level,
  };
}

export function emptyFieldCount(a: FieldValues): number {
  return Object.values(filledFields(a)).filter((v) => !v).length;
}

// The estimate typed into the number field, or null when nothing is to be sent (an emptied
// field, or a value that is not a whole number of minutes the backend can hold).
export function estimateFromInput(text: string): number | null {
  if (text.trim() === "") return null;
  const n = Number(text);
  if (!Number.isInteger(n) || n < 0 || n > 2147483647) return null;
  return n;
}
