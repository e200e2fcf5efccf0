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

export const listActions = (filter: ListActionsFilter | null = null): Promise<Action[]> =>
  invoke("list_actions", { filter });
export const getAction = (id: number): Promise<Action> => invoke("get_action", { id });
export const createAction = (input: CreateActionInput): Promise<Action> => invoke("create_action", { input });
export const batchCreateActions = (inputs: CreateActionInput[]): Promise<Action[]> =>
  invoke("batch_create_actions", { inputs });
// A `project_id` of null takes the project away; absent keeps it.
export const updateAction = (id: number, input: UpdateActionInput): Promise<Action> =>
  invoke("update_action", { id, input });
export const changeActionStatus = (id: number, input: ChangeStatusInput): Promise<Action> =>
  invoke("change_action_status", { id, input });
// Back to the inbox in one write: the status, and for a top-level action its project taken away.
export const returnActionToInbox = (id: number): Promise<Action> => invoke("return_action_to_inbox", { id });
export const deleteAction = (id: number): Promise<null> => invoke("delete_action", { id });
export const setFocusSlot = (id: number, input: SetFocusSlotInput): Promise<Action> =>
  invoke("set_focus_slot", { id, input });
export const clearFocusSlot = (id: number): Promise<Action> => invoke("clear_focus_slot", { id });
export const listAllSubtasks = (): Promise<Action[]> => invoke("list_all_subtasks");
export const listSubtasks = (parentId: number): Promise<Action[]> => invoke("list_subtasks", { parentId });
// [total, done]
export const countSubtasks = (parentId: number): Promise<[number, number]> =>
  invoke("count_subtasks", { parentId });
export const reorderActions = (items: ReorderActionInput[]): Promise<null> =>
  invoke("reorder_actions", { items });
export const carryOverFocusActions = (today: string): Promise<Action[]> =>
  invoke("carry_over_focus_actions", { today });

export const getActionNotesImages = (actionId: number): Promise<ActionNotesImage[]> =>
  invoke("get_action_notes_images", { actionId });
export const uploadActionNotesImage = (
  actionId: number,
  imageData: ImageData,
  originalName: string | null,
): Promise<ActionNotesImage> => invoke("upload_action_notes_image", { actionId, imageData, originalName });
export const deleteActionNotesImage = (id: number, fileName: string): Promise<null> =>
  invoke("delete_action_notes_image", { id, fileName });
