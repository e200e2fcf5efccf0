// Action records as the backend sends them (snake_case keys, in the backend's field order),
// written from its declarations into ../command_results.ts.

// Their enumerations (ActionStatus, EnergyLevel, FocusSlot) and the lists of their texts are in
// ../enumerations.ts.

// Dates are "YYYY-MM-DD" (the empty text once cleared); created_at and updated_at UTC
// "YYYY-MM-DD HH:MM:SS".
export type { Action } from "../command_results";

export type { CreateActionInput } from "../command_records";

// Absent or null keeps the column, apart from `project_id`, whose null takes the project away; a
// date is cleared by sending "".
export type { UpdateActionInput } from "../command_records";

export type { ChangeStatusInput } from "../command_records";

export type { SetFocusSlotInput } from "../command_records";

export type { ListActionsFilter, ReorderActionInput } from "../command_records";

// One row of a reorder command (actions, projects, collections alike).
export type { ReorderActionInput as ReorderItem } from "../command_records";

export type { ActionNotesImage } from "../command_results";

// File bytes for the upload commands, which take one number 0..255 per byte: the transport writes
// that list straight from the bytes.
export type ImageData = Uint8Array;
