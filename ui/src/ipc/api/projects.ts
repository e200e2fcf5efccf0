// Projects, their logo files, and collections.
import { invoke } from "../shell";
import type {
  Collection,
  CollectionStats,
  CreateCollectionInput,
  CreateProjectInput,
  Project,
  ReorderItem,
  UpdateCollectionInput,
  UpdateProjectInput,
} from "../types";

export const listProjects = (includeArchived = false): Promise<Project[]> =>
  invoke("list_projects", { includeArchived });
export const createProject = (input: CreateProjectInput): Promise<Project> =>
  invoke("create_project", { input });
export const updateProject = (id: number, input: UpdateProjectInput): Promise<Project> =>
  invoke("update_project", { id, input });
export const archiveProject = (id: number, archived: boolean): Promise<Project> =>
  invoke("archive_project", { id, archived });
export const reorderProjects = (items: ReorderItem[]): Promise<null> => invoke("reorder_projects", { items });
// Copies the chosen file into the logos folder; answers the project icon text "image:<file>".
export const uploadProjectLogo = (filePath: string): Promise<string> =>
  invoke("upload_project_logo", { filePath });
export const deleteProjectLogo = (fileName: string): Promise<null> =>
  invoke("delete_project_logo", { fileName });
export const getLogoPath = (fileName: string): Promise<string> => invoke("get_logo_path", { fileName });
export const projectLogoExists = (fileName: string): Promise<boolean> =>
  invoke("project_logo_exists", { fileName });

export const listCollections = (): Promise<Collection[]> => invoke("list_collections");
export const getCollection = (id: number): Promise<Collection> => invoke("get_collection", { id });
export const createCollection = (input: CreateCollectionInput): Promise<Collection> =>
  invoke("create_collection", { input });
export const updateCollection = (id: number, input: UpdateCollectionInput): Promise<Collection> =>
  invoke("update_collection", { id, input });
export const deleteCollection = (id: number): Promise<null> => invoke("delete_collection", { id });
export const reorderCollections = (items: ReorderItem[]): Promise<null> =>
  invoke("reorder_collections", { items });
export const getCollectionStats = (collectionId: number): Promise<CollectionStats> =>
  invoke("get_collection_stats", { collectionId });
