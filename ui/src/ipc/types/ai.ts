// AI settings, requests, streamed results and stored reports.

export type { AiConfig } from "../command_records";

// `modelInfo` is left out when the service named no model.
export type { ConnectionTestResult } from "../command_results";

export type { DumpParseContext, OptimizeContext, ProgressOptimizeContext } from "../command_records";

export type { ParsedAction } from "../command_results";

export type { GenerateReportInput, StreamReportInput } from "../command_records";

export type { InsightSummary } from "../command_results";

// `reportType` is "daily", "weekly" or "insight"; `createdAt` UTC "YYYY-MM-DDTHH:MM:SSZ".
export type { AiReport } from "../command_results";

export type { SaveReportInput } from "../command_records";

export type { GetReportInput } from "../command_records";

export type { ListReportsInput } from "../command_records";
