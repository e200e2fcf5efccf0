// The record families each backend command and event changes, written by tools/ipc_surface
// from the command table and the event table. Do not edit: run scripts/generate_ipc_surface.sh.
import type { BackendCommand } from "./commands";
import type { BackendEventName } from "./event_surface";

// The kinds of record the page holds, each in one store.
export const RECORD_FAMILIES = [
  "actions",
  "notes_images",
  "projects",
  "collections",
  "reminders",
  "reminder_logs",
  "progress",
  "persons",
  "blockers",
  "references",
] as const;
export type RecordFamily = (typeof RECORD_FAMILIES)[number];

// What a successful call changes, the family its answer is first.
export const COMMAND_CHANGES: { readonly [C in BackendCommand]?: readonly RecordFamily[] } = {
  create_action: ["actions"],
  batch_create_actions: ["actions"],
  update_action: ["actions"],
  change_action_status: ["actions", "reminders"],
  return_action_to_inbox: ["actions"],
  delete_action: ["actions", "reminder_logs"],
  set_focus_slot: ["actions"],
  clear_focus_slot: ["actions"],
  reorder_actions: ["actions"],
  carry_over_focus_actions: ["actions"],
  upload_action_notes_image: ["notes_images"],
  delete_action_notes_image: ["notes_images"],
  create_project: ["projects"],
  update_project: ["projects"],
  archive_project: ["projects"],
  reorder_projects: ["projects"],
  create_collection: ["collections"],
  update_collection: ["collections"],
  delete_collection: ["collections", "projects"],
  reorder_collections: ["collections"],
  create_reminder: ["reminders"],
  update_reminder: ["reminders"],
  delete_reminder: ["reminders"],
  create_person: ["persons"],
  update_person: ["persons"],
  create_blocker: ["blockers"],
  update_blocker: ["blockers"],
  resolve_blocker: ["blockers"],
  create_reference: ["references"],
  update_reference: ["references"],
  delete_reference: ["references"],
  create_progress: ["progress"],
  update_progress: ["progress"],
  delete_progress: ["progress"],
  upload_progress_image: ["progress"],
  delete_progress_image: ["progress"],
};

// What the backend changed before it sent the event.
export const EVENT_CHANGES: { readonly [E in BackendEventName]?: readonly RecordFamily[] } = {
  "reminder-triggered": ["reminder_logs", "reminders"],
};
