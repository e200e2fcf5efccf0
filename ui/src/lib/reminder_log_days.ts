// The reminder log grouped by the local day each entry fired.
import { localDateText } from "./dates";

export interface LogGroup<L> {
  key: string;
  label: string;
  logs: L[];
}

export function groupLogsByDay<L extends { triggered_at: string }>(
  logs: readonly L[],
  now: Date = new Date(),
): LogGroup<L>[] {
  const today = localDateText(now);
  const yesterday = localDateText(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));
  const groups = new Map<string, LogGroup<L>>();
  for (const log of logs) {
    const day = log.triggered_at.split(" ")[0];
    const key = day === today ? "today" : day === yesterday ? "yesterday" : day;
    let g = groups.get(key);
    if (!g) {
      g = { key, label: key === "today" ? "今天" : key === "yesterday" ? "昨天" : day, logs: [] };
      groups.set(key, g);
    }
    g.logs.push(log);
  }
  return [...groups.values()];
}

// "HH:MM" of a "YYYY-MM-DD HH:MM:SS" text; empty when it has no time part.
export function logTimeOfDay(triggeredAt: string): string {
  const blank = triggeredAt.indexOf(" ");
  return blank < 0 ? "" : triggeredAt.slice(blank + 1, blank + 6);
}
