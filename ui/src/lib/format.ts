// Formatters of sizes and times shown to the user.
import { parseBackendTime } from "./dates";

export function formatBytes(count: number): string {
  if (count < 1024) return `${count} B`;
  if (count < 1024 * 1024) return `${(count / 1024).toFixed(1)} KB`;
  return `${(count / (1024 * 1024)).toFixed(1)} MB`;
}

// Time elapsed since `time` (an RFC 3339 text or the backend's UTC stamp), in whole units.
export function formatRelativeTime(time: string | Date, now: Date = new Date()): string {
  const then = typeof time === "string" ? parseBackendTime(time) : time;
  const seconds = then ? Math.floor((now.getTime() - then.getTime()) / 1000) : NaN;
  if (!(seconds >= 60)) return "刚刚"; // also the future and an unreadable time
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}分钟前`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}小时前`;
  const days = Math.floor(hours / 24);
  if (days < 30) return `${days}天前`;
  const months = Math.floor(days / 30);
  if (months < 12) return `${months}个月前`;
  return `${Math.floor(months / 12)}年前`;
}

// The time in the local time zone in the zh-CN date and time form.
export function formatDateTime(time: string | Date): string {
  const d = typeof time === "string" ? parseBackendTime(time) : time;
  return d ? d.toLocaleString("zh-CN") : "";
}

// A download's size: the largest unit of 1024 not above it, one decimal at most ("1.5 KB",
// "1 MB", "1023 B").
export function formatTransferSize(count: number): string {
  if (count <= 0) return "0 B";
  const units = ["B", "KB", "MB", "GB"];
  let power = 0;
  while (power < units.length - 1 && count >= 1024 ** (power + 1)) power++;
  const value = Math.round((count / 1024 ** power) * 10) / 10;
  return `${value} ${units[power]}`;
}

// A backup's duration in seconds with two decimals: 1250 → "1.25s".
export function formatSeconds(ms: number): string {
  return `${(ms / 1000).toFixed(2)}s`;
}
