// The backend's events by name, with their payloads, and a typed subscription that hands the
// handler the payload alone.
import { listen, type UnlistenFn } from "./event";
import type {
  AiErrorPayload,
  AiReportChunkPayload,
  AiReportDonePayload,
  BackupFailedPayload,
  BackupResult,
  DumpParseDonePayload,
  DumpParseItemPayload,
  ReminderTriggeredPayload,
} from "./types";

export interface BackendEvents {
  "open-quick-capture": null;
  "reminder-triggered": ReminderTriggeredPayload;
  "backup-completed": BackupResult;
  "backup-failed": BackupFailedPayload;
  "ai-report-chunk": AiReportChunkPayload;
  "ai-report-done": AiReportDonePayload;
  "ai-report-error": AiErrorPayload;
  "dump-parse-item": DumpParseItemPayload;
  "dump-parse-done": DumpParseDonePayload;
  "dump-parse-error": AiErrorPayload;
}

export type BackendEventName = keyof BackendEvents;

// Resolves to the function that ends the subscription; call it (after awaiting) on unmount.
export function onBackendEvent<E extends BackendEventName>(
  event: E,
  handler: (payload: BackendEvents[E]) => void,
): Promise<UnlistenFn> {
  return listen<BackendEvents[E]>(event, (e) => handler(e.payload));
}

// Ends subscriptions whether or not they have completed yet: a pending one is ended as soon as
// it completes, a failed one is passed over. For a component's cleanup.
export function endSubscriptions(subs: readonly Promise<UnlistenFn>[]): void {
  for (const s of subs)
    s.then(
      (unlisten) => unlisten(),
      () => {},
    );
}
