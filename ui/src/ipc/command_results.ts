// What the backend's commands answer with, and the records in it, written by tools/ipc_surface
// from the command table's return types. Do not edit: run scripts/generate_ipc_surface.sh.
import type {
  ActionStatus,
  BlockerType,
  EnergyLevel,
  FocusSlot,
  ProjectStatus,
  ProjectType,
  ReferenceType,
} from "./enumerations";

export interface Action {
  id: number;
  title: string;
  notes: string | null;
  project_id: number | null;
  parent_id: number | null;
  status: ActionStatus;
  energy_level: EnergyLevel | null;
  time_estimate: number | null;
  due_date: string | null;
  scheduled_date: string | null;
  completed_at: string | null;
  waiting_for_person_id: number | null;
  waiting_since: string | null;
  focus_slot: FocusSlot | null;
  focus_date: string | null;
  sort_order: number;
  created_at: string;
  updated_at: string;
}

export interface ActionNotesImage {
  id: number;
  action_id: number;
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

export interface ActionReference {
  id: number;
  action_id: number;
  ref_type: ReferenceType;
  path: string;
  title: string | null;
  created_at: string;
}

export interface AiConfig {
  apiUrl: string;
  apiKey: string;
  modelName: string;
}

export interface AiReport {
  id: string;
  reportType: string;
  startDate: string;
  endDate: string;
  content: string;
  createdAt: string;
}

export interface BackupConfig {
  enabled: boolean;
  backupDir: string | null;
  intervalHours: number;
  maxBackups: number;
  lastBackupAt: string | null;
}

export interface BackupInfo {
  filename: string;
  path: string;
  size: number;
  createdAt: string;
  imageCount: number | null;
  isValid: boolean;
}

export interface BackupResult {
  success: boolean;
  message: string;
  backupPath: string | null;
  durationMs: number;
  imageCount: number;
}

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

export interface ChangelogEntry {
  version: string;
  date: string;
  sections: ChangelogSection[];
}

export interface ChangelogSection {
  category: string;
  items: string[];
}

export interface CloudDir {
  name: string;
  path: string;
  provider: string;
}

export interface Collection {
  id: number;
  name: string;
  color: string | null;
  description: string | null;
  sort_order: number;
  created_at: string;
  updated_at: string;
}

export interface CollectionActionStats {
  inbox: number;
  ready: number;
  doing: number;
  waiting: number;
  blocked: number;
  done: number;
  dropped: number;
}

export interface CollectionStats {
  project_count: number;
  action_stats: CollectionActionStats;
}

export interface ConnectionTestResult {
  success: boolean;
  message: string;
  // Left out when the service named no model.
  modelInfo?: string;
}

export interface EfficiencyStats {
  weekdayDistribution: number[];
  weeklyThroughput: WeeklyThroughput[];
  avgLifecycleDays: number;
  avgBlockerResolveDays: number;
  doneCount: number;
  droppedCount: number;
}

export interface InsightRisks {
  longBlockedActions: LongBlockedAction[];
  inboxCount: number;
  staleProjects: StaleProject[];
  overdueActions: OverdueAction[];
  longWaitingActions: LongWaitingAction[];
}

export interface InsightSummary {
  risks: InsightRisks;
  projectHealth: ProjectHealth[];
  efficiency: EfficiencyStats;
  recentProgress: RecentProgressEntry[];
}

export interface LongBlockedAction {
  actionId: number;
  title: string;
  projectName: string | null;
  blockedDays: number;
  blockerType: string;
  blockerDescription: string;
}

export interface LongWaitingAction {
  actionId: number;
  title: string;
  personName: string | null;
  waitingDays: number;
}

export interface OverdueAction {
  actionId: number;
  title: string;
  projectName: string | null;
  dueDate: string;
  overdueDays: number;
}

export interface ParsedAction {
  title: string;
  projectId: number | null;
  status: string | null;
  energy: string | null;
  dueDate: string | null;
  plannedDate: string | null;
  waitingForPersonId: number | null;
  notes: string | null;
}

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

export interface ProgressImage {
  id: number;
  progress_id: number;
  file_name: string;
  original_name: string | null;
  created_at: string;
}

export interface Project {
  id: number;
  name: string;
  project_type: ProjectType;
  status: ProjectStatus;
  color: string | null;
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

export interface ProjectHealth {
  projectId: number;
  projectName: string;
  projectColor: string | null;
  completedCount: number;
  createdCount: number;
  blockedCount: number;
  progressCount: number;
  prevCompletedCount: number;
  healthStatus: string;
  trend: string;
}

export interface RecentProgressEntry {
  actionTitle: string;
  projectName: string | null;
  content: string;
  occurredAt: string;
}

export interface Reminder {
  id: number;
  action_id: number;
  remind_at: string;
  repeat_rule: string | null;
  is_active: boolean;
  last_triggered_at: string | null;
  created_at: string;
  custom_title: string | null;
}

export interface ReminderLog {
  id: number;
  reminder_id: number | null;
  action_id: number;
  action_title: string;
  custom_title: string | null;
  project_id: number | null;
  triggered_at: string;
}

export interface ReminderLogPage {
  logs: ReminderLog[];
  total: number;
  page: number;
  page_size: number;
  has_more: boolean;
}

export interface RestoreResult {
  success: boolean;
  message: string;
}

export interface StaleProject {
  projectId: number;
  projectName: string;
  daysSinceActivity: number;
}

export interface SubtaskProgress {
  progress: ActionProgress;
  source_action_id: number;
  source_action_title: string;
}

export interface WeeklyThroughput {
  weekLabel: string;
  count: number;
}

// The JSON each command resolves with (null for none).
export interface CommandResult {
  get_setting: string | null;
  set_setting: null;
  get_changelog: ChangelogEntry[];
  list_actions: Action[];
  get_action: Action;
  create_action: Action;
  batch_create_actions: Action[];
  update_action: Action;
  change_action_status: Action;
  return_action_to_inbox: Action;
  delete_action: null;
  set_focus_slot: Action;
  clear_focus_slot: Action;
  list_all_subtasks: Action[];
  list_subtasks: Action[];
  count_subtasks: [number, number];
  reorder_actions: null;
  carry_over_focus_actions: Action[];
  get_action_notes_images: ActionNotesImage[];
  upload_action_notes_image: ActionNotesImage;
  delete_action_notes_image: null;
  list_projects: Project[];
  create_project: Project;
  update_project: Project;
  archive_project: Project;
  reorder_projects: null;
  upload_project_logo: string;
  delete_project_logo: null;
  get_logo_path: string;
  project_logo_exists: boolean;
  list_collections: Collection[];
  get_collection: Collection;
  create_collection: Collection;
  update_collection: Collection;
  delete_collection: null;
  reorder_collections: null;
  get_collection_stats: CollectionStats;
  list_reminders: Reminder[];
  create_reminder: Reminder;
  update_reminder: Reminder;
  delete_reminder: null;
  list_reminder_logs: ReminderLogPage;
  list_reminder_logs_by_action: ReminderLogPage;
  list_persons: Person[];
  create_person: Person;
  update_person: Person;
  create_blocker: Blocker;
  update_blocker: Blocker;
  resolve_blocker: Blocker;
  list_blockers_for_action: Blocker[];
  list_references: ActionReference[];
  get_reference: ActionReference;
  create_reference: ActionReference;
  update_reference: ActionReference;
  delete_reference: null;
  open_reference: null;
  open_url: null;
  fetch_url_title: string | null;
  list_progress: ActionProgress[];
  get_progress: ActionProgress;
  create_progress: ActionProgress;
  update_progress: ActionProgress;
  delete_progress: null;
  get_latest_progress: ActionProgress | null;
  get_latest_progress_batch: Record<string, ActionProgress | null>;
  list_subtask_progress: SubtaskProgress[];
  upload_progress_image: ProgressImage;
  delete_progress_image: null;
  get_image_path: string;
  get_backup_config: BackupConfig;
  set_backup_config: null;
  create_backup_now: BackupResult;
  list_all_backups: BackupInfo[];
  get_backup_info: BackupInfo;
  restore_from_backup: RestoreResult;
  delete_backup: null;
  select_backup_directory: string | null;
  detect_cloud_dirs: CloudDir[];
  reveal_backup_in_folder: null;
  take_restore_failure: string | null;
  get_ai_config: AiConfig;
  set_ai_config: null;
  test_ai_connection: ConnectionTestResult;
  ai_optimize_title: string;
  ai_optimize_notes: string;
  ai_optimize_progress: string;
  ai_parse_dump: ParsedAction[];
  ai_parse_dump_stream: null;
  save_ai_report: AiReport;
  get_ai_report: AiReport | null;
  list_ai_reports: AiReport[];
  compute_insights: InsightSummary;
  ai_generate_report: string;
  ai_generate_report_stream: null;
  ai_generate_insights_stream: InsightSummary;
}
