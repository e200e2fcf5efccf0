// Persons, blockers, references and progress entries as the backend sends them.

export interface Person {
  id: number;
  name: string;
  email: string | null;
  phone: string | null;
  notes: string | null;
  is_archived: boolean;
  created_at: string;
  updated_at: string;
}

export type { CreatePersonInput } from "../command_records";

export type { UpdatePersonInput } from "../command_records";

export type BlockerType = "action" | "external" | "time" | "resource" | "decision";
export const BLOCKER_TYPES: readonly BlockerType[] = ["action", "external", "time", "resource", "decision"];

export interface Blocker {
  id: number;
  action_id: number;
  blocker_type: BlockerType;
  description: string;
  blocking_action_id: number | null;
  expected_resolve_date: string | null;
  resolved_at: string | null;
  created_at: string;
  updated_at: string;
}

export type { CreateBlockerInput } from "../command_records";

export type { UpdateBlockerInput } from "../command_records";

export type ReferenceType = "file" | "folder" | "url";

export interface ActionReference {
  id: number;
  action_id: number;
  ref_type: ReferenceType;
  path: string;
  title: string | null;
  created_at: string;
}

export type { CreateReferenceInput } from "../command_records";

// An absent or null title clears it.
export type { UpdateReferenceInput } from "../command_records";

export interface ProgressImage {
  id: number;
  progress_id: number;
  file_name: string;
  original_name: string | null;
  created_at: string;
}

export interface ActionProgress {
  id: number;
  action_id: number;
  content: string;
  images: ProgressImage[];
  occurred_at: string;
  created_at: string;
}

// The latest entry of each asked action, keyed by its id; null for an action without entries.
export type LatestProgressMap = Record<string, ActionProgress | null>;

export type { CreateProgressInput } from "../command_records";

export type { UpdateProgressInput } from "../command_records";

export interface SubtaskProgress {
  progress: ActionProgress;
  source_action_id: number;
  source_action_title: string;
}
