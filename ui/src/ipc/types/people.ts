// Persons, blockers, references and progress entries as the backend sends them.
import type { CommandResult } from "../command_results";

export type { Person } from "../command_results";

export type { CreatePersonInput } from "../command_records";

export type { UpdatePersonInput } from "../command_records";

export type { Blocker } from "../command_results";

export type { CreateBlockerInput } from "../command_records";

export type { UpdateBlockerInput } from "../command_records";

export type { ActionReference } from "../command_results";

export type { CreateReferenceInput } from "../command_records";

// An absent or null title clears it.
export type { UpdateReferenceInput } from "../command_records";

export type { ProgressImage } from "../command_results";

export type { ActionProgress } from "../command_results";

// The latest entry of each asked action, keyed by its id; null for an action without entries.
export type LatestProgressMap = CommandResult["get_latest_progress_batch"];

export type { CreateProgressInput } from "../command_records";

export type { UpdateProgressInput } from "../command_records";

export type { SubtaskProgress } from "../command_results";
