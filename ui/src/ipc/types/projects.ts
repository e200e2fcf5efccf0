// Project and collection records as the backend sends them.

// The seeded Inbox project, never listed by the page: no dropdown offers it, and an action that
// has it reads as having no project.
export const INBOX_PROJECT_ID = 1;

export const isListedProject = (p: { id: number }) => p.id !== INBOX_PROJECT_ID;

// color: a palette key such as "blue" (the Inbox project has "#6B7280"). icon: empty or null for
// a dot in the project's colour, "image:<file>" for a logo, else an emoji.
export type { Project } from "../command_results";

export type { CreateProjectInput } from "../command_records";

// Null counts as absent except for collection_id, where null removes the project from its collection.
export type { UpdateProjectInput } from "../command_records";

export type { Collection } from "../command_results";

export type { CreateCollectionInput } from "../command_records";

export type { UpdateCollectionInput } from "../command_records";

export type { CollectionStats } from "../command_results";
