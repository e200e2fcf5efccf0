// Every backend command the page can call and the arguments each takes, written by
// tools/ipc_surface from the command table (src/command_table.cpp) and the records
// it decodes. Do not edit: run scripts/generate_ipc_surface.sh after changing the table.
import type {
  ActionReference,
  AiConfig,
  BackupConfig,
  ChangeStatusInput,
  CreateActionInput,
  CreateBlockerInput,
  CreateCollectionInput,
  CreatePersonInput,
  CreateProgressInput,
  CreateProjectInput,
  CreateReferenceInput,
  CreateReminderInput,
  DumpParseContext,
  GenerateReportInput,
  GetReportInput,
  ListActionsFilter,
  ListReportsInput,
  OptimizeContext,
  ProgressOptimizeContext,
  ReorderActionInput,
  ReorderCollectionInput,
  ReorderProjectInput,
  SaveReportInput,
  SetFocusSlotInput,
  StreamReportInput,
  UpdateActionInput,
  UpdateBlockerInput,
  UpdateCollectionInput,
  UpdatePersonInput,
  UpdateProgressInput,
  UpdateProjectInput,
  UpdateReferenceInput,
  UpdateReminderInput,
} from "./command_records";

export const BACKEND_COMMANDS = [
  "get_setting",
  "set_setting",
  "get_changelog",
  "list_actions",
  "get_action",
  "create_action",
  "batch_create_actions",
  "update_action",
  "change_action_status",
  "return_action_to_inbox",
  "delete_action",
  "set_focus_slot",
  "clear_focus_slot",
  "list_all_subtasks",
  "list_subtasks",
  "count_subtasks",
  "reorder_actions",
  "carry_over_focus_actions",
  "get_action_notes_images",
  "upload_action_notes_image",
  "delete_action_notes_image",
  "list_projects",
  "create_project",
  "update_project",
  "archive_project",
  "reorder_projects",
  "upload_project_logo",
  "delete_project_logo",
  "get_logo_path",
  "project_logo_exists",
  "list_collections",
  "get_collection",
  "create_collection",
  "update_collection",
  "delete_collection",
  "reorder_collections",
  "get_collection_stats",
  "list_reminders",
  "create_reminder",
  "update_reminder",
  "delete_reminder",
  "list_reminder_logs",
  "list_reminder_logs_by_action",
  "list_persons",
  "create_person",
  "update_person",
  "create_blocker",
  "update_blocker",
  "resolve_blocker",
  "list_blockers_for_action",
  "list_references",
  "get_reference",
  "create_reference",
  "update_reference",
  "delete_reference",
  "open_reference",
  "open_url",
  "fetch_url_title",
  "list_progress",
  "get_progress",
  "create_progress",
  "update_progress",
  "delete_progress",
  "get_latest_progress",
  "get_latest_progress_batch",
  "list_subtask_progress",
  "upload_progress_image",
  "delete_progress_image",
  "get_image_path",
  "get_backup_config",
  "set_backup_config",
  "create_backup_now",
  "list_all_backups",
  "get_backup_info",
  "restore_from_backup",
  "delete_backup",
  "select_backup_directory",
  "detect_cloud_dirs",
  "reveal_backup_in_folder",
  "take_restore_failure",
  "get_ai_config",
  "set_ai_config",
  "test_ai_connection",
  "ai_optimize_title",
  "ai_optimize_notes",
  "ai_optimize_progress",
  "ai_parse_dump",
  "ai_parse_dump_stream",
  "save_ai_report",
  "get_ai_report",
  "list_ai_reports",
  "compute_insights",
  "ai_generate_report",
  "ai_generate_report_stream",
  "ai_generate_insights_stream",
] as const;

export type BackendCommand = (typeof BACKEND_COMMANDS)[number];

// Commands of the shell's plugins: "plugin:<plugin>|<command>", checked by the permission set.
export type PluginCommand = `plugin:${string}|${string}`;

export type Command = BackendCommand | PluginCommand;

// The arguments each command takes, under the keys the page sends them by.
export interface CommandArgs {
  get_setting: { key: string };
  set_setting: { key: string; value: string };
  get_changelog: Record<string, never>;
  list_actions: { filter?: ListActionsFilter | null };
  get_action: { id: number };
  create_action: { input: CreateActionInput };
  batch_create_actions: { inputs: CreateActionInput[] };
  update_action: { id: number; input: UpdateActionInput };
  change_action_status: { id: number; input: ChangeStatusInput };
  return_action_to_inbox: { id: number };
  delete_action: { id: number };
  set_focus_slot: { id: number; input: SetFocusSlotInput };
  clear_focus_slot: { id: number };
  list_all_subtasks: Record<string, never>;
  list_subtasks: { parentId: number };
  count_subtasks: { parentId: number };
  reorder_actions: { items: ReorderActionInput[] };
  carry_over_focus_actions: { today: string };
  get_action_notes_images: { actionId: number };
  upload_action_notes_image: { actionId: number; imageData: Uint8Array; originalName?: string | null };
  delete_action_notes_image: { id: number; fileName: string };
  list_projects: { includeArchived?: boolean | null };
  create_project: { input: CreateProjectInput };
  update_project: { id: number; input: UpdateProjectInput };
  archive_project: { id: number; archived: boolean };
  reorder_projects: { items: ReorderProjectInput[] };
  upload_project_logo: { filePath: string };
  delete_project_logo: { fileName: string };
  get_logo_path: { fileName: string };
  project_logo_exists: { fileName: string };
  list_collections: Record<string, never>;
  get_collection: { id: number };
  create_collection: { input: CreateCollectionInput };
  update_collection: { id: number; input: UpdateCollectionInput };
  delete_collection: { id: number };
  reorder_collections: { items: ReorderCollectionInput[] };
  get_collection_stats: { collectionId: number };
  list_reminders: { actionId: number };
  create_reminder: { actionId: number; input: CreateReminderInput };
  update_reminder: { id: number; input: UpdateReminderInput };
  delete_reminder: { id: number };
  list_reminder_logs: { page: number; pageSize: number; projectId?: number | null };
  list_reminder_logs_by_action: { actionId: number; page: number; pageSize: number };
  list_persons: { includeArchived?: boolean | null };
  create_person: { input: CreatePersonInput };
  update_person: { id: number; input: UpdatePersonInput };
  create_blocker: { input: CreateBlockerInput };
  update_blocker: { id: number; input: UpdateBlockerInput };
  resolve_blocker: { id: number };
  list_blockers_for_action: { actionId: number };
  list_references: { actionId: number };
  get_reference: { id: number };
  create_reference: { actionId: number; input: CreateReferenceInput };
  update_reference: { id: number; input: UpdateReferenceInput };
  delete_reference: { id: number };
  open_reference: { reference: ActionReference };
  open_url: { url: string };
  fetch_url_title: { url: string };
  list_progress: { actionId: number };
  get_progress: { id: number };
  create_progress: { actionId: number; input: CreateProgressInput };
  update_progress: { id: number; input: UpdateProgressInput };
  delete_progress: { id: number };
  get_latest_progress: { actionId: number };
  get_latest_progress_batch: { actionIds: number[] };
  list_subtask_progress: { parentId: number };
  upload_progress_image: { progressId: number; imageData: Uint8Array; originalName?: string | null };
  delete_progress_image: { id: number; fileName: string };
  get_image_path: { fileName: string };
  get_backup_config: Record<string, never>;
  set_backup_config: { config: BackupConfig };
  create_backup_now: Record<string, never>;
  list_all_backups: Record<string, never>;
  get_backup_info: { backupPath: string };
  restore_from_backup: { backupPath: string };
  delete_backup: { backupPath: string };
  select_backup_directory: Record<string, never>;
  detect_cloud_dirs: Record<string, never>;
  reveal_backup_in_folder: { backupPath: string };
  take_restore_failure: Record<string, never>;
  get_ai_config: Record<string, never>;
  set_ai_config: { config: AiConfig };
  test_ai_connection: Record<string, never>;
  ai_optimize_title: { context: OptimizeContext };
  ai_optimize_notes: { context: OptimizeContext };
  ai_optimize_progress: { context: ProgressOptimizeContext };
  ai_parse_dump: { context: DumpParseContext };
  ai_parse_dump_stream: { context: DumpParseContext; sessionId: string };
  save_ai_report: { input: SaveReportInput };
  get_ai_report: { input: GetReportInput };
  list_ai_reports: { input: ListReportsInput };
  compute_insights: Record<string, never>;
  ai_generate_report: { input: GenerateReportInput };
  ai_generate_report_stream: { input: StreamReportInput };
  ai_generate_insights_stream: { sessionId: string };
}

// The same keys at run time, in the order the command decodes them.
export const COMMAND_KEYS = {
  get_setting: ["key"],
  set_setting: ["key", "value"],
  get_changelog: [],
  list_actions: ["filter"],
  get_action: ["id"],
  create_action: ["input"],
  batch_create_actions: ["inputs"],
  update_action: ["id", "input"],
  change_action_status: ["id", "input"],
  return_action_to_inbox: ["id"],
  delete_action: ["id"],
  set_focus_slot: ["id", "input"],
  clear_focus_slot: ["id"],
  list_all_subtasks: [],
  list_subtasks: ["parentId"],
  count_subtasks: ["parentId"],
  reorder_actions: ["items"],
  carry_over_focus_actions: ["today"],
  get_action_notes_images: ["actionId"],
  upload_action_notes_image: ["actionId", "imageData", "originalName"],
  delete_action_notes_image: ["id", "fileName"],
  list_projects: ["includeArchived"],
  create_project: ["input"],
  update_project: ["id", "input"],
  archive_project: ["id", "archived"],
  reorder_projects: ["items"],
  upload_project_logo: ["filePath"],
  delete_project_logo: ["fileName"],
  get_logo_path: ["fileName"],
  project_logo_exists: ["fileName"],
  list_collections: [],
  get_collection: ["id"],
  create_collection: ["input"],
  update_collection: ["id", "input"],
  delete_collection: ["id"],
  reorder_collections: ["items"],
  get_collection_stats: ["collectionId"],
  list_reminders: ["actionId"],
  create_reminder: ["actionId", "input"],
  update_reminder: ["id", "input"],
  delete_reminder: ["id"],
  list_reminder_logs: ["page", "pageSize", "projectId"],
  list_reminder_logs_by_action: ["actionId", "page", "pageSize"],
  list_persons: ["includeArchived"],
  create_person: ["input"],
  update_person: ["id", "input"],
  create_blocker: ["input"],
  update_blocker: ["id", "input"],
  resolve_blocker: ["id"],
  list_blockers_for_action: ["actionId"],
  list_references: ["actionId"],
  get_reference: ["id"],
  create_reference: ["actionId", "input"],
  update_reference: ["id", "input"],
  delete_reference: ["id"],
  open_reference: ["reference"],
  open_url: ["url"],
  fetch_url_title: ["url"],
  list_progress: ["actionId"],
  get_progress: ["id"],
  create_progress: ["actionId", "input"],
  update_progress: ["id", "input"],
  delete_progress: ["id"],
  get_latest_progress: ["actionId"],
  get_latest_progress_batch: ["actionIds"],
  list_subtask_progress: ["parentId"],
  upload_progress_image: ["progressId", "imageData", "originalName"],
  delete_progress_image: ["id", "fileName"],
  get_image_path: ["fileName"],
  get_backup_config: [],
  set_backup_config: ["config"],
  create_backup_now: [],
  list_all_backups: [],
  get_backup_info: ["backupPath"],
  restore_from_backup: ["backupPath"],
  delete_backup: ["backupPath"],
  select_backup_directory: [],
  detect_cloud_dirs: [],
  reveal_backup_in_folder: ["backupPath"],
  take_restore_failure: [],
  get_ai_config: [],
  set_ai_config: ["config"],
  test_ai_connection: [],
  ai_optimize_title: ["context"],
  ai_optimize_notes: ["context"],
  ai_optimize_progress: ["context"],
  ai_parse_dump: ["context"],
  ai_parse_dump_stream: ["context", "sessionId"],
  save_ai_report: ["input"],
  get_ai_report: ["input"],
  list_ai_reports: ["input"],
  compute_insights: [],
  ai_generate_report: ["input"],
  ai_generate_report_stream: ["input"],
  ai_generate_insights_stream: ["sessionId"],
} as const satisfies { readonly [C in BackendCommand]: readonly (keyof CommandArgs[C])[] };
