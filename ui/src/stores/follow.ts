// What the backend changed beyond an answer, followed on the page. The command and event tables
// name the record families each command and event changes (ipc/changes.ts, generated): after a
// command's answer the store that called it applies the answer to the first family, and this
// module reads the others again, once each, in the stores that hold them; after an event it
// reads every family the event names. A store never copies a rule of the backend's or asks
// another store to read again: a new consequence is a new family in the table.
import {
  COMMAND_CHANGES,
  EVENT_CHANGES,
  endSubscriptions,
  onBackendEvent,
  onCommandAnswered,
  type BackendEventName,
  type InvokeArgs,
  type RecordFamily,
} from "@/ipc";
import { useActionStore } from "./action_store";
import { useCollectionStore } from "./collection_store";
import { useProjectStore } from "./project_store";
import { useReminderLogStore } from "./reminder_log_store";
import { useReminderStore } from "./reminder_store";

// How each family's store reads again what it holds, given the actions the change concerns
// (empty when the page cannot tell: then all it holds). Null: the family's store applies every
// change itself, as nothing but its own commands change it.
const readAgain: Record<RecordFamily, ((actionIds: readonly number[]) => Promise<void>) | null> = {
  actions: () => useActionStore.getState().fetchActions(),
  notes_images: null,
  projects: () => useProjectStore.getState().refreshProjects(),
  collections: () => useCollectionStore.getState().fetchCollections(),
  reminders: (ids) => useReminderStore.getState().refreshReminders(ids),
  reminder_logs: (ids) => useReminderLogStore.getState().refresh(ids),
  progress: null,
  persons: null,
  blockers: null,
  references: null,
};

function follow(families: readonly RecordFamily[], actionIds: readonly number[]): void {
  for (const family of new Set(families))
    void readAgain[family]?.(actionIds).catch((e) => console.error(`Failed to read the ${family} again:`, e));
}

// The action a command concerns: its `actionId`, or the `id` of a command on actions.
function actionsOfCall(families: readonly RecordFamily[], args: InvokeArgs | undefined): number[] {
  const named = (args ?? {}) as Record<string, unknown>;
  if (typeof named.actionId === "number") return [named.actionId];
  if (families[0] === "actions" && typeof named.id === "number") return [named.id];
  return [];
}

// Starts following; returns the function that stops it. Once for the page (app/global_listeners).
export function followChanges(): () => void {
  const stopAnswers = onCommandAnswered((cmd, args) => {
    const families = COMMAND_CHANGES[cmd];
    if (families && families.length > 1) follow(families.slice(1), actionsOfCall(families, args));
  });
  const subs = (Object.keys(EVENT_CHANGES) as BackendEventName[]).map((event) =>
    onBackendEvent(event, (payload) => {
      const actionId = (payload as { action_id?: unknown } | null)?.action_id;
      follow(EVENT_CHANGES[event] ?? [], typeof actionId === "number" ? [actionId] : []);
    }),
  );
  return () => {
    stopAnswers();
    endSubscriptions(subs);
  };
}
