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

export const listPersons = (includeArchived = false): Promise<Person[]> =>
  invoke("list_persons", { includeArchived });
export const createPerson = (input: CreatePersonInput): Promise<Person> => invoke("create_person", { input });
export const updatePerson = (id: number, input: UpdatePersonInput): Promise<Person> =>
  invoke("update_person", { id, input });

export const createBlocker = (input: CreateBlockerInput): Promise<Blocker> =>
  invoke("create_blocker", { input });
export const updateBlocker = (id: number, input: UpdateBlockerInput): Promise<Blocker> =>
  invoke("update_blocker", { id, input });
export const resolveBlocker = (id: number): Promise<Blocker> => invoke("resolve_blocker", { id });
export const listBlockersForAction = (actionId: number): Promise<Blocker[]> =>
  invoke("list_blockers_for_action", { actionId });

export const listReferences = (actionId: number): Promise<ActionReference[]> =>
  invoke("list_references", { actionId });
export const getReference = (id: number): Promise<ActionReference> => invoke("get_reference", { id });
export const createReference = (actionId: number, input: CreateReferenceInput): Promise<ActionReference> =>
  invoke("create_reference", { actionId, input });
export const updateReference = (id: number, input: UpdateReferenceInput): Promise<ActionReference> =>
  invoke("update_reference", { id, input });
export const deleteReference = (id: number): Promise<null> => invoke("delete_reference", { id });
export const openReference = (reference: ActionReference): Promise<null> =>
  invoke("open_reference", { reference });
// Only http:// and https:// addresses are opened; anything else is refused by the backend.
export const openUrl = (url: string): Promise<null> => invoke("open_url", { url });
export const fetchUrlTitle = (url: string): Promise<string | null> => invoke("fetch_url_title", { url });

export const listProgress = (actionId: number): Promise<ActionProgress[]> =>
  invoke("list_progress", { actionId });
export const getProgress = (id: number): Promise<ActionProgress> => invoke("get_progress", { id });
export const createProgress = (actionId: number, input: CreateProgressInput): Promise<ActionProgress> =>
  invoke("create_progress", { actionId, input });
export const updateProgress = (id: number, input: UpdateProgressInput): Promise<ActionProgress> =>
  invoke("update_progress", { id, input });
export const deleteProgress = (id: number): Promise<null> => invoke("delete_progress", { id });
export const getLatestProgress = (actionId: number): Promise<ActionProgress | null> =>
  invoke("get_latest_progress", { actionId });
// At most 500 ids a call; an id asked twice is answered once.
export const getLatestProgressBatch = (actionIds: number[]): Promise<LatestProgressMap> =>
  invoke("get_latest_progress_batch", { actionIds });
export const listSubtaskProgress = (parentId: number): Promise<SubtaskProgress[]> =>
  invoke("list_subtask_progress", { parentId });
export const uploadProgressImage = (
  progressId: number,
  imageData: ImageData,
  originalName: string | null,
): Promise<ProgressImage> => invoke("upload_progress_image", { progressId, imageData, originalName });
export const deleteProgressImage = (id: number, fileName: string): Promise<null> =>
  invoke("delete_progress_image", { id, fileName });
// The absolute path of a notes or progress image; turn it into an address with convertFileSrc.
export const getImagePath = (fileName: string): Promise<string> => invoke("get_image_path", { fileName });
