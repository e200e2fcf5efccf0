// Project and collection records as the backend sends them.

export type ProjectStatus = "pending" | "active" | "on_hold" | "completed" | "archived";
export const PROJECT_STATUSES: readonly ProjectStatus[] = [
  "pending",
  "active",
  "on_hold",
  "completed",
  "archived",
];

export type ProjectType = "inbox" | "active" | "someday" | "reference";

// The seeded Inbox project, never listed by the page: no dropdown offers it, and an action that
// has it reads as having no project.
export const INBOX_PROJECT_ID = 1;

export const isListedProject = (p: { id: number }) => p.id !== INBOX_PROJECT_ID;

export interface Project {
  id: number;
  name: string;
  project_type: ProjectType;
  status: ProjectStatus;
  // A palette key such as "blue" (the Inbox project has "#6B7280").
  color: string | null;
  // Empty or null: a dot in the project's colour; "image:<file>": a logo; else an emoji.
  icon: string | null;
  sort_order: number;
  is_archived: boolean;
  description: string | null;
  goal: string | null;
  deadline: string | null;
  collection_id: number | null;
  created_at: string;
  updated_at: string;
}

export type { CreateProjectInput } from "../command_records";

// Null counts as absent except for collection_id, where null removes the project from its collection.
export type { UpdateProjectInput } from "../command_records";

export interface Collection {
  id: number;
  name: string;
  color: string | null;
  description: string | null;
  sort_order: number;
  created_at: string;
  updated_at: string;
}

export type { CreateCollectionInput } from "../command_records";

export type { UpdateCollectionInput } from "../command_records";

export interface CollectionStats {
  project_count: number;
  action_stats: {
    inbox: number;
    ready: number;
    doing: number;
    waiting: number;
    blocked: number;
    done: number;
    dropped: number;
  };
}
