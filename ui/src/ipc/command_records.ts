// The records the backend's commands take as arguments, written by tools/ipc_surface from
// their C++ declarations. Do not edit: run scripts/generate_ipc_surface.sh.
import type {
  ActionStatus,
  BlockerType,
  EnergyLevel,
  FocusSlot,
  ProjectStatus,
  ReferenceType,
} from "./enumerations";

export interface ActionReference {
  id: number;
  action_id: number;
  ref_type: ReferenceType;
  path: string;
  title?: string | null;
  created_at: string;
}

export interface AiConfig {
  apiUrl: string;
  apiKey: string;
  modelName: string;
}

export interface BackupConfig {
  enabled: boolean;
  backupDir?: string | null;
  intervalHours: number;
  maxBackups: number;
  lastBackupAt?: string | null;
}

export interface ChangeStatusInput {
  status: ActionStatus;
  waiting_for_person_id?: number | null;
}

export interface CreateActionInput {
  title: string;
  notes?: string | null;
  project_id?: number | null;
  parent_id?: number | null;
  status?: ActionStatus | null;
  energy_level?: EnergyLevel | null;
  time_estimate?: number | null;
  due_date?: string | null;
  scheduled_date?: string | null;
}

export interface CreateBlockerInput {
  action_id: number;
  blocker_type: BlockerType;
  description: string;
  blocking_action_id?: number | null;
  expected_resolve_date?: string | null;
}

export interface CreateCollectionInput {
  name: string;
  color?: string | null;
  description?: string | null;
}

export interface CreatePersonInput {
  name: string;
  email?: string | null;
  phone?: string | null;
  notes?: string | null;
}

export interface CreateProgressInput {
  content: string;
  occurred_at?: string | null;
}

export interface CreateProjectInput {
  name: string;
  status?: ProjectStatus | null;
  color?: string | null;
  icon?: string | null;
  description?: string | null;
  goal?: string | null;
  deadline?: string | null;
}

export interface CreateReferenceInput {
  ref_type: ReferenceType;
  path: string;
  title?: string | null;
}

export interface CreateReminderInput {
  remind_at: string;
  repeat_rule?: string | null;
  custom_title?: string | null;
}

export interface DumpParseContext {
  text: string;
  projects: DumpProjectInfo[];
  persons: DumpPersonInfo[];
  today: string;
}

export interface DumpPersonInfo {
  id: number;
  name: string;
}

export interface DumpProjectInfo {
  id: number;
  name: string;
  description?: string | null;
}

export interface GenerateReportInput {
  reportType: "daily" | "weekly";
  startDate: string;
  endDate: string;
}

export interface GetReportInput {
  reportType: string;
  startDate: string;
  endDate: string;
}

export interface ListActionsFilter {
  status?: ActionStatus | null;
  project_id?: number | null;
  parent_id?: number | null;
  focus_date?: string | null;
  no_project?: boolean | null;
}

export interface ListReportsInput {
  reportType: string;
  limit?: number | null;
}

export interface OptimizeContext {
  title: string;
  notes?: string | null;
  projectName?: string | null;
}

export interface ProgressOptimizeContext {
  content: string;
  actionTitle: string;
  actionNotes?: string | null;
  projectName?: string | null;
  history: string[];
}

export interface ReorderActionInput {
  id: number;
  sort_order: number;
}

export interface ReorderCollectionInput {
  id: number;
  sort_order: number;
}

export interface ReorderProjectInput {
  id: number;
  sort_order: number;
}

export interface SaveReportInput {
  reportType: string;
  startDate: string;
  endDate: string;
  content: string;
}

export interface SetFocusSlotInput {
  slot: FocusSlot;
  date: string;
}

export interface StreamReportInput {
  reportType: "daily" | "weekly";
  startDate: string;
  endDate: string;
  sessionId: string;
}

export interface UpdateActionInput {
  title?: string | null;
  notes?: string | null;
  project_id?: number | null;
  energy_level?: EnergyLevel | null;
  time_estimate?: number | null;
  due_date?: string | null;
  scheduled_date?: string | null;
  sort_order?: number | null;
}

export interface UpdateBlockerInput {
  blocker_type?: BlockerType | null;
  description?: string | null;
  blocking_action_id?: number | null;
  expected_resolve_date?: string | null;
}

export interface UpdateCollectionInput {
  name?: string | null;
  color?: string | null;
  description?: string | null;
  sort_order?: number | null;
}

export interface UpdatePersonInput {
  name?: string | null;
  email?: string | null;
  phone?: string | null;
  notes?: string | null;
  is_archived?: boolean | null;
}

export interface UpdateProgressInput {
  content?: string | null;
  occurred_at?: string | null;
}

export interface UpdateProjectInput {
  name?: string | null;
  status?: ProjectStatus | null;
  color?: string | null;
  icon?: string | null;
  sort_order?: number | null;
  description?: string | null;
  goal?: string | null;
  deadline?: string | null;
  collection_id?: number | null;
}

export interface UpdateReferenceInput {
  title?: string | null;
}

export interface UpdateReminderInput {
  remind_at?: string | null;
  repeat_rule?: string | null;
  custom_title?: string | null;
}
