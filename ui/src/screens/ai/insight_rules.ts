// What the insight panels draw from the backend's statistics: the risk cards with their rules,
// the completion rate and the weekday bars.
import { type InsightSummary, isListedProject } from "@/ipc";

type Risks = InsightSummary["risks"];

export type RiskSeverity = "high" | "medium";

export interface RiskItem {
  label: string;
  detail: string;
}

export interface RiskCardModel {
  key: string;
  severity: RiskSeverity;
  title: string;
  items: RiskItem[];
}

// An inbox with this many items or more is a backlog.
export const INBOX_BACKLOG = 10;
// A block of this many days or more is a long one.
export const LONG_BLOCK_DAYS = 14;

// The summary as the page shows it: the backend counts every active project, the seeded Inbox
// project too, which the page never lists.
export function listedInsights(s: InsightSummary): InsightSummary {
  return {
    ...s,
    risks: {
      ...s.risks,
      staleProjects: s.risks.staleProjects.filter((p) => isListedProject({ id: p.projectId })),
    },
    projectHealth: s.projectHealth.filter((p) => isListedProject({ id: p.projectId })),
  };
}

const project = (name: string | null | undefined) => name || "未分配";

export function hasRisk(r: Risks): boolean {
  return (
    r.overdueActions.length > 0 ||
    r.longBlockedActions.length > 0 ||
    r.staleProjects.length > 0 ||
    r.longWaitingActions.length > 0 ||
    r.inboxCount >= INBOX_BACKLOG
  );
}

// The cards in their fixed order, each only when it has something to show.
export function riskCards(r: Risks): RiskCardModel[] {
  const cards: RiskCardModel[] = [];
  const longBlocks = r.longBlockedActions.filter((a) => a.blockedDays >= LONG_BLOCK_DAYS);
  const blocks = r.longBlockedActions.filter((a) => a.blockedDays < LONG_BLOCK_DAYS);
  if (r.overdueActions.length > 0)
    cards.push({
      key: "overdue",
      severity: "high",
      title: `${r.overdueActions.length} 个过期任务`,
      items: r.overdueActions.map((a) => ({
        label: a.title,
        detail: `${project(a.projectName)} · 过期 ${a.overdueDays} 天`,
      })),
    });
  if (longBlocks.length > 0)
    cards.push({
      key: "long-blocked",
      severity: "high",
      title: `${longBlocks.length} 个长期阻塞 (>14天)`,
      items: longBlocks.map((a) => ({
        label: a.title,
        detail: `${project(a.projectName)} · ${a.blockedDays} 天 · ${a.blockerDescription}`,
      })),
    });
  if (blocks.length > 0)
    cards.push({
      key: "blocked",
      severity: "medium",
      title: `${blocks.length} 个阻塞任务 (7-14天)`,
      items: blocks.map((a) => ({
        label: a.title,
        detail: `${project(a.projectName)} · ${a.blockedDays} 天`,
      })),
    });
  if (r.staleProjects.length > 0)
    cards.push({
      key: "stale",
      severity: "medium",
      title: `${r.staleProjects.length} 个停滞项目`,
      items: r.staleProjects.map((p) => ({
        label: p.projectName,
        detail: `${p.daysSinceActivity} 天无活动`,
      })),
    });
  if (r.inboxCount >= INBOX_BACKLOG)
    cards.push({ key: "inbox", severity: "medium", title: `Inbox 积压 ${r.inboxCount} 项`, items: [] });
  if (r.longWaitingActions.length > 0)
    cards.push({
      key: "waiting",
      severity: "medium",
      title: `${r.longWaitingActions.length} 个长期等待 (>7天)`,
      items: r.longWaitingActions.map((a) => ({
        label: a.title,
        detail: `等待 ${a.personName || "未知"} · ${a.waitingDays} 天`,
      })),
    });
  return cards;
}

// Completed as a share of completed plus dropped, in whole percent; nothing dropped is 100.
export function completionRate(doneCount: number, droppedCount: number): number {
  const total = doneCount + droppedCount;
  return total === 0 ? 100 : Math.round((doneCount / total) * 100);
}

export interface WeekdayBar {
  count: number;
  // Percent of the chart's height.
  heightPercent: number;
  minHeightPx: number;
  opacity: number;
}

export function weekdayBars(counts: readonly number[]): WeekdayBar[] {
  const max = Math.max(1, ...counts);
  return counts.map((count) => ({
    count,
    heightPercent: Math.max((count / max) * 100, 4),
    minHeightPx: count > 0 ? 4 : 2,
    opacity: count > 0 ? 1 : 0.3,
  }));
}
