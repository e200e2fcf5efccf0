// AI settings, requests, streamed results and stored reports.

export type { AiConfig } from "../command_records";

export interface ConnectionTestResult {
  success: boolean;
  message: string;
  // Left out when the service named no model.
  modelInfo?: string | null;
}

export interface OptimizeContext {
  title: string;
  notes: string | null;
  projectName: string | null;
}

export interface ProgressOptimizeContext {
  content: string;
  actionTitle: string;
  actionNotes: string | null;
  history: string[];
  projectName: string | null;
}

export interface DumpParseContext {
  text: string;
  projects: { id: number; name: string; description: string | null }[];
  persons: { id: number; name: string }[];
  today: string;
}

export interface ParsedAction {
  title: string;
  projectId: number | null;
  status: string | null;
  energy: string | null;
  dueDate: string | null;
  plannedDate: string | null;
  waitingForPersonId: number | null;
  notes: string | null;
}

export type ReportType = "daily" | "weekly";

export interface GenerateReportInput {
  reportType: ReportType;
  startDate: string;
  endDate: string;
}

export interface StreamReportInput {
  reportType: ReportType;
  startDate: string;
  endDate: string;
  sessionId: string;
}

export interface InsightSummary {
  risks: {
    overdueActions: { title: string; projectName: string | null; overdueDays: number }[];
    longBlockedActions: {
      title: string;
      projectName: string | null;
      blockedDays: number;
      blockerDescription: string;
    }[];
    staleProjects: { projectId: number; projectName: string; daysSinceActivity: number }[];
    inboxCount: number;
    longWaitingActions: { title: string; personName: string | null; waitingDays: number }[];
  };
  projectHealth: {
    projectId: number;
    projectName: string;
    projectColor: string | null;
    completedCount: number;
    createdCount: number;
    blockedCount: number;
    progressCount: number;
    healthStatus: "active" | "slowing" | "stale";
    trend: "up" | "down" | "stable";
  }[];
  efficiency: {
    weekdayDistribution: number[];
    weeklyThroughput: { weekLabel: string; count: number }[];
    avgLifecycleDays: number;
    avgBlockerResolveDays: number;
    doneCount: number;
    droppedCount: number;
  };
  recentProgress?: unknown;
}

export interface AiReport {
  id: string;
  // "daily", "weekly" or "insight".
  reportType: string;
  startDate: string;
  endDate: string;
  content: string;
  // UTC "YYYY-MM-DDTHH:MM:SSZ".
  createdAt: string;
}

export type { SaveReportInput } from "../command_records";

export type { GetReportInput } from "../command_records";

export interface ListReportsInput {
  reportType: string;
  limit?: number;
}

export interface AiReportChunkPayload {
  sessionId: string;
  content: string;
}
export type AiReportDonePayload = AiReportChunkPayload;
export interface AiErrorPayload {
  sessionId: string;
  error: string;
}
export interface DumpParseItemPayload {
  sessionId: string;
  item: ParsedAction;
  index: number;
}
export interface DumpParseDonePayload {
  sessionId: string;
  total: number;
}
