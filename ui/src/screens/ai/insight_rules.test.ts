import { describe, expect, test } from "vitest";
import type { InsightSummary } from "@/ipc";
import { completionRate, hasRisk, listedInsights, riskCards, weekdayBars } from "./insight_rules";

type Risks = InsightSummary["risks"];
const none: Risks = {
  overdueActions: [],
  longBlockedActions: [],
  staleProjects: [],
  inboxCount: 0,
  longWaitingActions: [],
};
const blocked = (days: number) => ({
  actionId: days,
  title: `阻塞${days}`,
  projectName: null,
  blockedDays: days,
  blockerType: "external",
  blockerDescription: "等供应商",
});

describe("risk rules", () => {
  test.each([
    ["nothing", none, false],
    ["an inbox of 9", { ...none, inboxCount: 9 }, false],
    ["an inbox of exactly 10", { ...none, inboxCount: 10 }, true],
    [
      "one stale project",
      { ...none, staleProjects: [{ projectId: 2, projectName: "P", daysSinceActivity: 20 }] },
      true,
    ],
  ])("%s: risk %s", (_, risks, expected) => {
    expect(hasRisk(risks)).toBe(expected);
  });

  test("cards come in their fixed order, blocks split at 14 days", () => {
    const cards = riskCards({
      overdueActions: [
        { actionId: 1, title: "报税", projectName: "家务", dueDate: "2026-01-01", overdueDays: 3 },
      ],
      longBlockedActions: [blocked(14), blocked(13), blocked(30)],
      staleProjects: [{ projectId: 2, projectName: "旧项目", daysSinceActivity: 21 }],
      inboxCount: 12,
      longWaitingActions: [{ actionId: 2, title: "合同", personName: null, waitingDays: 9 }],
    });
    expect(cards.map((c) => [c.key, c.severity, c.title])).toEqual([
      ["overdue", "high", "1 个过期任务"],
      ["long-blocked", "high", "2 个长期阻塞 (>14天)"],
      ["blocked", "medium", "1 个阻塞任务 (7-14天)"],
      ["stale", "medium", "1 个停滞项目"],
      ["inbox", "medium", "Inbox 积压 12 项"],
      ["waiting", "medium", "1 个长期等待 (>7天)"],
    ]);
    expect(cards[0].items).toEqual([{ label: "报税", detail: "家务 · 过期 3 天" }]);
    expect(cards[1].items.map((i) => i.detail)).toEqual([
      "未分配 · 14 天 · 等供应商",
      "未分配 · 30 天 · 等供应商",
    ]);
    expect(cards[2].items).toEqual([{ label: "阻塞13", detail: "未分配 · 13 天" }]);
    expect(cards[3].items).toEqual([{ label: "旧项目", detail: "21 天无活动" }]);
    expect(cards[4].items).toEqual([]);
    expect(cards[5].items).toEqual([{ label: "合同", detail: "等待 未知 · 9 天" }]);
  });

  test("the seeded Inbox project is neither a stale project nor in the project health", () => {
    const health = (projectId: number, projectName: string) => ({
      projectId,
      projectName,
      projectColor: null,
      completedCount: 0,
      createdCount: 0,
      blockedCount: 0,
      progressCount: 0,
      prevCompletedCount: 0,
      healthStatus: "stale",
      trend: "stable",
    });
    const shown = listedInsights({
      risks: {
        ...none,
        staleProjects: [
          { projectId: 1, projectName: "Inbox", daysSinceActivity: 30 },
          { projectId: 7, projectName: "旧项目", daysSinceActivity: 20 },
        ],
      },
      projectHealth: [health(1, "Inbox"), health(7, "旧项目")],
      efficiency: {
        weekdayDistribution: [0, 0, 0, 0, 0, 0, 0],
        weeklyThroughput: [],
        avgLifecycleDays: 0,
        avgBlockerResolveDays: 0,
        doneCount: 0,
        droppedCount: 0,
      },
      recentProgress: [],
    });
    expect(shown.risks.staleProjects.map((p) => p.projectId)).toEqual([7]);
    expect(shown.projectHealth.map((p) => p.projectId)).toEqual([7]);
    expect(riskCards(shown.risks).map((c) => c.title)).toEqual(["1 个停滞项目"]);
  });

  test.each([
    [0, 0, 100],
    [3, 1, 75],
    [2, 1, 67],
    [0, 5, 0],
  ])("completion rate of %i done and %i dropped is %i%%", (done, dropped, rate) => {
    expect(completionRate(done, dropped)).toBe(rate);
  });

  test("weekday bars: all zero are thin and faint; a small count keeps 4 %", () => {
    expect(weekdayBars([0, 0, 0, 0, 0, 0, 0]).every((b) => b.minHeightPx === 2 && b.opacity === 0.3)).toBe(
      true,
    );
    expect(weekdayBars([0, 0, 0, 0, 0, 0, 0])[0].heightPercent).toBe(4);
    const bars = weekdayBars([50, 1, 0, 25, 0, 0, 0]);
    expect(bars.map((b) => b.heightPercent)).toEqual([100, 4, 4, 50, 4, 4, 4]);
    expect(bars[1]).toMatchObject({ minHeightPx: 4, opacity: 1 });
  });
});
