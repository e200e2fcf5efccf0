// The reminder form's choices and the texts of a reminder's time and repeat rule.
import { localDateText, parseLocalDate } from "./dates";

export type RepeatType = "" | "daily" | "weekdays" | "weekly" | "interval" | "custom_weekly";

// The dropdown's values: "custom" stands for both interval and custom weekly rules.
export const REPEAT_OPTIONS = [
  { value: "none", label: "不重复" },
  { value: "daily", label: "每天" },
  { value: "weekdays", label: "每工作日" },
  { value: "weekly", label: "每周" },
  { value: "custom", label: "自定义..." },
] as const;
export type RepeatChoice = (typeof REPEAT_OPTIONS)[number]["value"];

export const WEEKDAY_NAMES = ["日", "一", "二", "三", "四", "五", "六"] as const;

const pad = (n: number | string) => String(n).padStart(2, "0");
export const HOUR_OPTIONS = Array.from({ length: 24 }, (_, h) => ({ value: String(h), label: pad(h) }));
export const MINUTE_OPTIONS = Array.from({ length: 12 }, (_, i) => ({
  value: String(i * 5),
  label: pad(i * 5),
}));

export function choiceOfType(type: RepeatType): RepeatChoice {
  if (type === "") return "none";
  return type === "interval" || type === "custom_weekly" ? "custom" : type;
}

export function typeOfChoice(choice: RepeatChoice): RepeatType {
  if (choice === "none") return "";
  return choice === "custom" ? "interval" : choice;
}

// A typed interval: whole days, at least 1.
export function intervalFromInput(text: string): number {
  const n = Math.floor(Number(text));
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

// The rule text to store, or undefined for a one-shot reminder (also a custom weekly choice
// without any weekday).
export function buildRepeatRule(
  type: RepeatType,
  intervalDays: number,
  weekdays: readonly number[],
): string | undefined {
  switch (type) {
    case "daily":
    case "weekdays":
    case "weekly":
      return JSON.stringify({ type });
    case "interval":
      return JSON.stringify({ type, days: Math.max(1, Math.floor(intervalDays)) });
    case "custom_weekly":
      return weekdays.length > 0
        ? JSON.stringify({ type, days: [...new Set(weekdays)].sort((a, b) => a - b) })
        : undefined;
    default:
      return undefined;
  }
}

// "YYYY-MM-DD HH:MM:00" from the form's date, hour and minute.
export function remindAtText(date: string, hour: string, minute: string): string {
  return `${date} ${pad(hour)}:${pad(minute)}:00`;
}

export function tomorrowLocal(now: Date = new Date()): string {
  return localDateText(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1));
}

// 今天 09:00, 明天 09:00, or 5/2 09:00 (no year).
export function reminderTimeText(remindAt: string, now: Date = new Date()): string {
  const [date = "", time = ""] = remindAt.split(" ");
  const hm = time.slice(0, 5);
  if (date === localDateText(now)) return `今天 ${hm}`;
  if (date === tomorrowLocal(now)) return `明天 ${hm}`;
  const d = parseLocalDate(date);
  return d ? `${d.getMonth() + 1}/${d.getDate()} ${hm}` : remindAt;
}

// 每天, 每工作日, 每周, 每3天, 每周一、三; empty for none or an unreadable rule.
export function repeatRuleText(rule: string | null | undefined): string {
  if (!rule) return "";
  let parsed: unknown;
  try {
    parsed = JSON.parse(rule);
  } catch {
    return "";
  }
  if (!parsed || typeof parsed !== "object") return "";
  const { type, days } = parsed as { type?: unknown; days?: unknown };
  switch (type) {
    case "daily":
      return "每天";
    case "weekdays":
      return "每工作日";
    case "weekly":
      return "每周";
    case "interval":
      return `每${typeof days === "number" ? days : 1}天`;
    case "custom_weekly": {
      const list = Array.isArray(days) ? days : [];
      const names = list.filter((d) => Number.isInteger(d) && d >= 0 && d <= 6).map((d) => WEEKDAY_NAMES[d]);
      return `每周${names.join("、")}`;
    }
    default:
      return "";
  }
}
