// The AI service: settings, one-shot rewrites, streamed reports, insights and dump parses, stored reports.
// The streaming commands answer at once; their text arrives as events carrying the given session id.
import { invoke } from "../shell";
import type {
  AiConfig,
  AiReport,
  ConnectionTestResult,
  DumpParseContext,
  GenerateReportInput,
  GetReportInput,
  InsightSummary,
  ListReportsInput,
  OptimizeContext,
  ParsedAction,
  ProgressOptimizeContext,
  SaveReportInput,
  StreamReportInput,
} from "../types";

export const getAiConfig = () => invoke<AiConfig>("get_ai_config");
export const setAiConfig = (config: AiConfig) => invoke<null>("set_ai_config", { config });
export const testAiConnection = () => invoke<ConnectionTestResult>("test_ai_connection");
export const aiOptimizeTitle = (context: OptimizeContext) => invoke<string>("ai_optimize_title", { context });
export const aiOptimizeNotes = (context: OptimizeContext) => invoke<string>("ai_optimize_notes", { context });
export const aiOptimizeProgress = (context: ProgressOptimizeContext) =>
  invoke<string>("ai_optimize_progress", { context });
export const aiParseDump = (context: DumpParseContext) =>
  invoke<ParsedAction[]>("ai_parse_dump", { context });
export const aiParseDumpStream = (context: DumpParseContext, sessionId: string) =>
  invoke<null>("ai_parse_dump_stream", { context, sessionId });
export const aiGenerateReportStream = (input: StreamReportInput) =>
  invoke<null>("ai_generate_report_stream", { input });
export const aiGenerateReport = (input: GenerateReportInput) =>
  invoke<string>("ai_generate_report", { input });
export const computeInsights = () => invoke<InsightSummary>("compute_insights");
export const aiGenerateInsightsStream = (sessionId: string) =>
  invoke<InsightSummary>("ai_generate_insights_stream", { sessionId });
export const saveAiReport = (input: SaveReportInput) => invoke<AiReport>("save_ai_report", { input });
export const getAiReport = (input: GetReportInput) => invoke<AiReport | null>("get_ai_report", { input });
export const listAiReports = (input: ListReportsInput) => invoke<AiReport[]>("list_ai_reports", { input });
