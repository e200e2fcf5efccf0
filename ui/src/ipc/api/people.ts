// Persons, blockers, references (and the opener), web page titles, progress and its images.
import { invoke } from "../shell";
import type {
  ActionProgress,
  ActionReference,
  Blocker,
  CreateBlockerInput,
  CreatePersonInput,
  CreateProgressInput,
  CreateReferenceInput,
  ImageData,
  LatestProgressMap,
  Person,
  ProgressImage,
  SubtaskProgress,
  UpdateBlockerInput,
  UpdatePersonInput,
  UpdateProgressInput,
  UpdateReferenceInput,
} from "../types";

export const listPersons = (includeArchived = false) => invoke<Person[]>("list_persons", { includeArchived });
export const createPerson = (input: CreatePersonInput) => invoke<Person>("create_person", { input });
export const updatePerson = (id: number, input: UpdatePersonInput) =>
  invoke<Person>("update_person", { id, input });

export const createBlocker = (input: CreateBlockerInput) => invoke<Blocker>("create_blocker", { input });
export const updateBlocker = (id: number, input: UpdateBlockerInput) =>
  invoke<Blocker>("update_blocker", { id, input });
export const resolveBlocker = (id: number) => invoke<Blocker>("resolve_blocker", { id });
export const listBlockersForAction = (actionId: number) =>
  invoke<Blocker[]>("list_blockers_for_action", { actionId });

export const listReferences = (actionId: number) =>
  invoke<ActionReference[]>("list_references", { actionId });
export const getReference = (id: number) => invoke<ActionReference>("get_reference", { id });
export const createReference = (actionId: number, input: CreateReferenceInput) =>
  invoke<ActionReference>("create_reference", { actionId, input });
export const updateReference = (id: number, input: UpdateReferenceInput) =>
  invoke<ActionReference>("update_reference", { id, input });
export const deleteReference = (id: number) => invoke<null>("delete_reference", { id });
export const openReference = (reference: ActionReference) => invoke<null>("open_reference", { reference });
// Only http:// and https:// addresses are opened; anything else is refused by the backend.
export const openUrl = (url: string) => invoke<null>("open_url", { url });
export const fetchUrlTitle = (url: string) => invoke<string | null>("fetch_url_title", { url });

export const listProgress = (actionId: number) => invoke<ActionProgress[]>("list_progress", { actionId });
export const getProgress = (id: number) => invoke<ActionProgress>("get_progress", { id });
export const createProgress = (actionId: number, input: CreateProgressInput) =>
  invoke<ActionProgress>("create_progress", { actionId, input });
export const updateProgress = (id: number, input: UpdateProgressInput) =>
  invoke<ActionProgress>("update_progress", { id, input });
export const deleteProgress = (id: number) => invoke<null>("delete_progress", { id });
export const getLatestProgress = (actionId: number) =>
  invoke<ActionProgress | null>("get_latest_progress", { actionId });
// At most 500 ids a call; an id asked twice is answered once.
export const getLatestProgressBatch = (actionIds: number[]) =>
  invoke<LatestProgressMap>("get_latest_progress_batch", { actionIds });
export const listSubtaskProgress = (parentId: number) =>
  invoke<SubtaskProgress[]>("list_subtask_progress", { parentId });
export const uploadProgressImage = (progressId: number, imageData: ImageData, originalName: string | null) =>
  invoke<ProgressImage>("upload_progress_image", { progressId, imageData, originalName });
export const deleteProgressImage = (id: number, fileName: string) =>
  invoke<null>("delete_progress_image", { id, fileName });
// The absolute path of a notes or progress image; turn it into an address with convertFileSrc.
export const getImagePath = (fileName: string) => invoke<string>("get_image_path", { fileName });
