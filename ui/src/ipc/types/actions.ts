// Action records as the backend sends them (snake_case keys, in the backend's field order).

export type ActionStatus = "inbox" | "ready" | "doing" | "blocked" | "waiting" | "done" | "dropped";
export const ACTION_STATUSES: readonly ActionStatus[] = [
  "inbox",
  "ready",
  "doing",
  "blocked",
  "waiting",
  "done",
  "dropped",
];

export type EnergyLevel = "high" | "medium" | "low";
export type FocusSlot = "mit1" | "mit2" | "mit3";
export const FOCUS_SLOTS: readonly FocusSlot[] = ["mit1", "mit2", "mit3"];

export interface Action {
  id: number;
  title: string;
  notes: string | null;
  project_id: number | null;
  parent_id: number | null;
  status: ActionStatus;
  energy_level: EnergyLevel | null;
  time_estimate: number | null;
  // "YYYY-MM-DD", the empty text once cleared, or null.
  due_date: string | null;
  scheduled_date: string | null;
  completed_at: string | null;
  waiting_for_person_id: number | null;
  waiting_since: string | null;
  focus_slot: FocusSlot | null;
  focus_date: string | null;
  sort_order: number;
  // UTC "YYYY-MM-DD HH:MM:SS".
  created_at: string;
  updated_at: string;
}

export type { CreateActionInput } from "../command_records";

// Absent or null keeps the column, apart from `project_id`, whose null takes the project away; a
// date is cleared by sending "".
export type { UpdateActionInput } from "../command_records";

export type { ChangeStatusInput } from "../command_records";

export type { SetFocusSlotInput } from "../command_records";

export interface ListActionsFilter {
  status?: ActionStatus;
  project_id?: number;
  parent_id?: number;
  focus_date?: string;
  no_project?: boolean;
}

// One row of a reorder command (actions, projects, collections alike).
export interface ReorderItem {
  id: number;
  sort_order: number;
}
export type ReorderActionInput = ReorderItem;

export interface ActionNotesImage {
  id: number;
  action_id: number;
  file_name: string;
  original_name: string | null;
  created_at: string;
}

// File bytes as the backend takes them: one number 0..255 per byte.
export type ImageData = number[];
