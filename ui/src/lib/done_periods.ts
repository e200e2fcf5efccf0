// The done list split by when each action was completed: today, yesterday, this week, this month,
// earlier. Completion stamps are UTC; the period bounds follow the local calendar.
import { localDateText, todayUtc } from "./dates";

export type DonePeriod = "today" | "yesterday" | "thisWeek" | "thisMonth" | "earlier";

export const DONE_PERIOD_LABELS: Record<DonePeriod, string> = {
  today: "今天",
  yesterday: "昨天",
  thisWeek: "本周",
  thisMonth: "本月",
  earlier: "更早",
};
const ORDER: readonly DonePeriod[] = ["today", "yesterday", "thisWeek", "thisMonth", "earlier"];

export interface DoneGroup<A> {
  key: DonePeriod;
  label: string;
  actions: A[];
}

const daysBefore = (now: Date, days: number) => {
  const d = new Date(now);
  d.setDate(d.getDate() - days);
  return d;
};

export function groupDoneByPeriod<A extends { completed_at: string | null }>(
  actions: readonly A[],
  now: Date = new Date(),
): DoneGroup<A>[] {
  const today = todayUtc(now);
  const yesterday = todayUtc(daysBefore(now, 1));
  const sinceMonday = (now.getDay() + 6) % 7;
  const weekStart = todayUtc(daysBefore(now, sinceMonday));
  const monthStart = `${localDateText(now).slice(0, 7)}-01`;
  const groups = new Map<DonePeriod, A[]>(ORDER.map((k) => [k, []]));
  for (const a of actions) {
    const date = a.completed_at ? a.completed_at.split(/[T ]/)[0] : null;
    const key: DonePeriod =
      date === null
        ? "earlier"
        : date === today
          ? "today"
          : date === yesterday
            ? "yesterday"
            : date >= weekStart
              ? "thisWeek"
              : date >= monthStart
                ? "thisMonth"
                : "earlier";
    groups.get(key)!.push(a);
  }
  return ORDER.filter((k) => groups.get(k)!.length > 0).map((k) => ({
    key: k,
    label: DONE_PERIOD_LABELS[k],
    actions: groups.get(k)!,
  }));
}
