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

export const getAiConfig = (): Promise<AiConfig> => invoke("get_ai_config");
export const setAiConfig = (config: AiConfig): Promise<null> => invoke("set_ai_config", { config });
export const testAiConnection = (): Promise<ConnectionTestResult> => invoke("test_ai_connection");
export const aiOptimizeTitle = (context: OptimizeContext): Promise<string> =>
  invoke("ai_optimize_title", { context });
export const aiOptimizeNotes = (context: OptimizeContext): Promise<string> =>
  invoke("ai_optimize_notes", { context });
export const aiOptimizeProgress = (context: ProgressOptimizeContext): Promise<string> =>
  invoke("ai_optimize_progress", { context });
export const aiParseDump = (context: DumpParseContext): Promise<ParsedAction[]> =>
  invoke("ai_parse_dump", { context });
export const aiParseDumpStream = (context: DumpParseContext, sessionId: string): Promise<null> =>
  invoke("ai_parse_dump_stream", { context, sessionId });
export const aiGenerateReportStream = (input: StreamReportInput): Promise<null> =>
  invoke("ai_generate_report_stream", { input });
export const aiGenerateReport = (input: GenerateReportInput): Promise<string> =>
  invoke("ai_generate_report", { input });
export const computeInsights = (): Promise<InsightSummary> => invoke("compute_insights");
export const aiGenerateInsightsStream = (sessionId: string): Promise<InsightSummary> =>
  invoke("ai_generate_insights_stream", { sessionId });
export const saveAiReport = (input: SaveReportInput): Promise<AiReport> =>
  invoke("save_ai_report", { input });
export const getAiReport = (input: GetReportInput): Promise<AiReport | null> =>
  invoke("get_ai_report", { input });
export const listAiReports = (input: ListReportsInput): Promise<AiReport[]> =>
  invoke("list_ai_reports", { input });
