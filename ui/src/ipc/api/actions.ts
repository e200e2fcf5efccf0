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

export const listActions = (filter: ListActionsFilter | null = null) =>
  invoke<Action[]>("list_actions", { filter });
export const getAction = (id: number) => invoke<Action>("get_action", { id });
export const createAction = (input: CreateActionInput) => invoke<Action>("create_action", { input });
export const batchCreateActions = (inputs: CreateActionInput[]) =>
  invoke<Action[]>("batch_create_actions", { inputs });
// A `project_id` of null takes the project away; absent keeps it.
export const updateAction = (id: number, input: UpdateActionInput) =>
  invoke<Action>("update_action", { id, input });
export const changeActionStatus = (id: number, input: ChangeStatusInput) =>
  invoke<Action>("change_action_status", { id, input });
export const deleteAction = (id: number) => invoke<null>("delete_action", { id });
export const setFocusSlot = (id: number, input: SetFocusSlotInput) =>
  invoke<Action>("set_focus_slot", { id, input });
export const clearFocusSlot = (id: number) => invoke<Action>("clear_focus_slot", { id });
export const listAllSubtasks = () => invoke<Action[]>("list_all_subtasks");
export const listSubtasks = (parentId: number) => invoke<Action[]>("list_subtasks", { parentId });
// [total, done]
export const countSubtasks = (parentId: number) => invoke<[number, number]>("count_subtasks", { parentId });
export const reorderActions = (items: ReorderActionInput[]) => invoke<null>("reorder_actions", { items });
export const carryOverFocusActions = (today: string) =>
  invoke<Action[]>("carry_over_focus_actions", { today });

export const getActionNotesImages = (actionId: number) =>
  invoke<ActionNotesImage[]>("get_action_notes_images", { actionId });
export const uploadActionNotesImage = (actionId: number, imageData: ImageData, originalName: string | null) =>
  invoke<ActionNotesImage>("upload_action_notes_image", { actionId, imageData, originalName });
export const deleteActionNotesImage = (id: number, fileName: string) =>
  invoke<null>("delete_action_notes_image", { id, fileName });
