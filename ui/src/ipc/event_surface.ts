// The events the backend sends the page and their payloads, written by tools/ipc_surface from
// the event table (src/event_table.hpp). Do not edit: run scripts/generate_ipc_surface.sh.
import type { BackupResult, ParsedAction } from "./command_results";

export interface BackupFailedPayload {
  error: string;
}

export interface DumpParseDonePayload {
  sessionId: string;
  total: number;
}

export interface DumpParseItemPayload {
  sessionId: string;
  item: ParsedAction;
  index: number;
}

export interface ReminderTriggeredPayload {
  reminder_id: number;
  action_id: number;
  action_title: string;
  custom_title: string | null;
}

export interface StreamErrorPayload {
  sessionId: string;
  error: string;
}

export interface StreamTextPayload {
  sessionId: string;
  content: string;
}

export const BACKEND_EVENTS = [
  "open-quick-capture",
  "reminder-triggered",
  "backup-completed",
  "backup-failed",
  "ai-report-chunk",
  "ai-report-done",
  "ai-report-error",
  "dump-parse-item",
  "dump-parse-done",
  "dump-parse-error",
] as const;

export type BackendEventName = (typeof BACKEND_EVENTS)[number];

// The payload each event carries.
export interface BackendEvents {
  "open-quick-capture": null;
  "reminder-triggered": ReminderTriggeredPayload;
  "backup-completed": BackupResult;
  "backup-failed": BackupFailedPayload;
  "ai-report-chunk": StreamTextPayload;
  "ai-report-done": StreamTextPayload;
  "ai-report-error": StreamErrorPayload;
  "dump-parse-item": DumpParseItemPayload;
  "dump-parse-done": DumpParseDonePayload;
  "dump-parse-error": StreamErrorPayload;
}
