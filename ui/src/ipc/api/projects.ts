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

export const listProjects = (includeArchived = false) =>
  invoke<Project[]>("list_projects", { includeArchived });
export const createProject = (input: CreateProjectInput) => invoke<Project>("create_project", { input });
export const updateProject = (id: number, input: UpdateProjectInput) =>
  invoke<Project>("update_project", { id, input });
export const archiveProject = (id: number, archived: boolean) =>
  invoke<Project>("archive_project", { id, archived });
export const reorderProjects = (items: ReorderItem[]) => invoke<null>("reorder_projects", { items });
// Copies the chosen file into the logos folder; answers the project icon text "image:<file>".
export const uploadProjectLogo = (filePath: string) => invoke<string>("upload_project_logo", { filePath });
export const deleteProjectLogo = (fileName: string) => invoke<null>("delete_project_logo", { fileName });
export const getLogoPath = (fileName: string) => invoke<string>("get_logo_path", { fileName });
export const projectLogoExists = (fileName: string) => invoke<boolean>("project_logo_exists", { fileName });

export const listCollections = () => invoke<Collection[]>("list_collections");
export const getCollection = (id: number) => invoke<Collection>("get_collection", { id });
export const createCollection = (input: CreateCollectionInput) =>
  invoke<Collection>("create_collection", { input });
export const updateCollection = (id: number, input: UpdateCollectionInput) =>
  invoke<Collection>("update_collection", { id, input });
export const deleteCollection = (id: number) => invoke<null>("delete_collection", { id });
export const reorderCollections = (items: ReorderItem[]) => invoke<null>("reorder_collections", { items });
export const getCollectionStats = (collectionId: number) =>
  invoke<CollectionStats>("get_collection_stats", { collectionId });
