// Actions, subtasks, focus slots and notes images.
import { invoke } from "../shell";
import type {
  Action,
  ActionNotesImage,
  ChangeStatusInput,
  CreateActionInput,
  ImageData,
  ListActionsFilter,
  ReorderActionInput,
  SetFocusSlotInput,
  UpdateActionInput,
} from "../types";
import { INBOX_PROJECT_ID } from "../types";

// The seeded Inbox project is never listed by the page, so an action that has it reads as an
// action without a project (and shows where those do).
const asShown = (a: Action): Action => (a.project_id === INBOX_PROJECT_ID ? { ...a, project_id: null } : a);
const one = (p: Promise<Action>) => p.then(asShown);
const many = (p: Promise<Action[]>) => p.then((list) => (Array.isArray(list) ? list.map(asShown) : list));

export const listActions = (filter: ListActionsFilter | null = null) =>
  many(invoke<Action[]>("list_actions", { filter }));
export const getAction = (id: number) => one(invoke<Action>("get_action", { id }));
export const createAction = (input: CreateActionInput) => one(invoke<Action>("create_action", { input }));
export const batchCreateActions = (inputs: CreateActionInput[]) =>
  many(invoke<Action[]>("batch_create_actions", { inputs }));
// A `project_id` of null takes the project away; absent keeps it.
export const updateAction = (id: number, input: UpdateActionInput) =>
  one(invoke<Action>("update_action", { id, input }));
export const changeActionStatus = (id: number, input: ChangeStatusInput) =>
  one(invoke<Action>("change_action_status", { id, input }));
export const deleteAction = (id: number) => invoke<null>("delete_action", { id });
export const setFocusSlot = (id: number, input: SetFocusSlotInput) =>
  one(invoke<Action>("set_focus_slot", { id, input }));
export const clearFocusSlot = (id: number) => one(invoke<Action>("clear_focus_slot", { id }));
export const listAllSubtasks = () => many(invoke<Action[]>("list_all_subtasks"));
export const listSubtasks = (parentId: number) => many(invoke<Action[]>("list_subtasks", { parentId }));
// [total, done]
export const countSubtasks = (parentId: number) => invoke<[number, number]>("count_subtasks", { parentId });
export const reorderActions = (items: ReorderActionInput[]) => invoke<null>("reorder_actions", { items });
export const carryOverFocusActions = (today: string) =>
  many(invoke<Action[]>("carry_over_focus_actions", { today }));

export const getActionNotesImages = (actionId: number) =>
  invoke<ActionNotesImage[]>("get_action_notes_images", { actionId });
export const uploadActionNotesImage = (actionId: number, imageData: ImageData, originalName: string | null) =>
  invoke<ActionNotesImage>("upload_action_notes_image", { actionId, imageData, originalName });
export const deleteActionNotesImage = (id: number, fileName: string) =>
  invoke<null>("delete_action_notes_image", { id, fileName });
