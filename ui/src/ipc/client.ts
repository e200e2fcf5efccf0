// One typed function per backend command, named as the command in camelCase, taking its
// arguments in the order the command decodes them. Written by tools/ipc_surface from the
// command table. Do not edit: run scripts/generate_ipc_surface.sh.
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
import { invoke } from "./shell";

export const getSetting = (key: string) => invoke("get_setting", { key });
export const setSetting = (key: string, value: string) => invoke("set_setting", { key, value });
export const getChangelog = () => invoke("get_changelog");
export const listActions = (filter?: ListActionsFilter | null) => invoke("list_actions", { filter });
export const getAction = (id: number) => invoke("get_action", { id });
export const createAction = (input: CreateActionInput) => invoke("create_action", { input });
export const batchCreateActions = (inputs: CreateActionInput[]) => invoke("batch_create_actions", { inputs });
export const updateAction = (id: number, input: UpdateActionInput) => invoke("update_action", { id, input });
export const changeActionStatus = (id: number, input: ChangeStatusInput) =>
  invoke("change_action_status", { id, input });
export const returnActionToInbox = (id: number) => invoke("return_action_to_inbox", { id });
export const deleteAction = (id: number) => invoke("delete_action", { id });
export const setFocusSlot = (id: number, input: SetFocusSlotInput) => invoke("set_focus_slot", { id, input });
export const clearFocusSlot = (id: number) => invoke("clear_focus_slot", { id });
export const listAllSubtasks = () => invoke("list_all_subtasks");
export const listSubtasks = (parentId: number) => invoke("list_subtasks", { parentId });
export const countSubtasks = (parentId: number) => invoke("count_subtasks", { parentId });
export const reorderActions = (items: ReorderActionInput[]) => invoke("reorder_actions", { items });
export const carryOverFocusActions = (today: string) => invoke("carry_over_focus_actions", { today });
export const getActionNotesImages = (actionId: number) => invoke("get_action_notes_images", { actionId });
export const uploadActionNotesImage = (
  actionId: number,
  imageData: Uint8Array,
  originalName?: string | null,
) => invoke("upload_action_notes_image", { actionId, imageData, originalName });
export const deleteActionNotesImage = (id: number, fileName: string) =>
  invoke("delete_action_notes_image", { id, fileName });
export const listProjects = (includeArchived?: boolean | null) =>
  invoke("list_projects", { includeArchived });
export const createProject = (input: CreateProjectInput) => invoke("create_project", { input });
export const updateProject = (id: number, input: UpdateProjectInput) =>
  invoke("update_project", { id, input });
export const archiveProject = (id: number, archived: boolean) => invoke("archive_project", { id, archived });
export const reorderProjects = (items: ReorderProjectInput[]) => invoke("reorder_projects", { items });
export const uploadProjectLogo = (filePath: string) => invoke("upload_project_logo", { filePath });
export const deleteProjectLogo = (fileName: string) => invoke("delete_project_logo", { fileName });
export const getLogoPath = (fileName: string) => invoke("get_logo_path", { fileName });
export const projectLogoExists = (fileName: string) => invoke("project_logo_exists", { fileName });
export const listCollections = () => invoke("list_collections");
export const getCollection = (id: number) => invoke("get_collection", { id });
export const createCollection = (input: CreateCollectionInput) => invoke("create_collection", { input });
export const updateCollection = (id: number, input: UpdateCollectionInput) =>
  invoke("update_collection", { id, input });
export const deleteCollection = (id: number) => invoke("delete_collection", { id });
export const reorderCollections = (items: ReorderCollectionInput[]) =>
  invoke("reorder_collections", { items });
export const getCollectionStats = (collectionId: number) => invoke("get_collection_stats", { collectionId });
export const listReminders = (actionId: number) => invoke("list_reminders", { actionId });
export const createReminder = (actionId: number, input: CreateReminderInput) =>
  invoke("create_reminder", { actionId, input });
export const updateReminder = (id: number, input: UpdateReminderInput) =>
  invoke("update_reminder", { id, input });
export const deleteReminder = (id: number) => invoke("delete_reminder", { id });
export const listReminderLogs = (page: number, pageSize: number, projectId?: number | null) =>
  invoke("list_reminder_logs", { page, pageSize, projectId });
export const listReminderLogsByAction = (actionId: number, page: number, pageSize: number) =>
  invoke("list_reminder_logs_by_action", { actionId, page, pageSize });
export const listPersons = (includeArchived?: boolean | null) => invoke("list_persons", { includeArchived });
export const createPerson = (input: CreatePersonInput) => invoke("create_person", { input });
export const updatePerson = (id: number, input: UpdatePersonInput) => invoke("update_person", { id, input });
export const createBlocker = (input: CreateBlockerInput) => invoke("create_blocker", { input });
export const updateBlocker = (id: number, input: UpdateBlockerInput) =>
  invoke("update_blocker", { id, input });
export const resolveBlocker = (id: number) => invoke("resolve_blocker", { id });
export const listBlockersForAction = (actionId: number) => invoke("list_blockers_for_action", { actionId });
export const listReferences = (actionId: number) => invoke("list_references", { actionId });
export const getReference = (id: number) => invoke("get_reference", { id });
export const createReference = (actionId: number, input: CreateReferenceInput) =>
  invoke("create_reference", { actionId, input });
export const updateReference = (id: number, input: UpdateReferenceInput) =>
  invoke("update_reference", { id, input });
export const deleteReference = (id: number) => invoke("delete_reference", { id });
export const openReference = (reference: ActionReference) => invoke("open_reference", { reference });
export const openUrl = (url: string) => invoke("open_url", { url });
export const fetchUrlTitle = (url: string) => invoke("fetch_url_title", { url });
export const listProgress = (actionId: number) => invoke("list_progress", { actionId });
export const getProgress = (id: number) => invoke("get_progress", { id });
export const createProgress = (actionId: number, input: CreateProgressInput) =>
  invoke("create_progress", { actionId, input });
export const updateProgress = (id: number, input: UpdateProgressInput) =>
  invoke("update_progress", { id, input });
export const deleteProgress = (id: number) => invoke("delete_progress", { id });
export const getLatestProgress = (actionId: number) => invoke("get_latest_progress", { actionId });
export const getLatestProgressBatch = (actionIds: number[]) =>
  invoke("get_latest_progress_batch", { actionIds });
export const listSubtaskProgress = (parentId: number) => invoke("list_subtask_progress", { parentId });
export const uploadProgressImage = (
  progressId: number,
  imageData: Uint8Array,
  originalName?: string | null,
) => invoke("upload_progress_image", { progressId, imageData, originalName });
export const deleteProgressImage = (id: number, fileName: string) =>
  invoke("delete_progress_image", { id, fileName });
export const getImagePath = (fileName: string) => invoke("get_image_path", { fileName });
export const getBackupConfig = () => invoke("get_backup_config");
export const setBackupConfig = (config: BackupConfig) => invoke("set_backup_config", { config });
export const createBackupNow = () => invoke("create_backup_now");
export const listAllBackups = () => invoke("list_all_backups");
export const getBackupInfo = (backupPath: string) => invoke("get_backup_info", { backupPath });
export const restoreFromBackup = (backupPath: string) => invoke("restore_from_backup", { backupPath });
export const deleteBackup = (backupPath: string) => invoke("delete_backup", { backupPath });
export const selectBackupDirectory = () => invoke("select_backup_directory");
export const detectCloudDirs = () => invoke("detect_cloud_dirs");
export const revealBackupInFolder = (backupPath: string) => invoke("reveal_backup_in_folder", { backupPath });
export const takeRestoreFailure = () => invoke("take_restore_failure");
export const getAiConfig = () => invoke("get_ai_config");
export const setAiConfig = (config: AiConfig) => invoke("set_ai_config", { config });
export const testAiConnection = () => invoke("test_ai_connection");
export const aiOptimizeTitle = (context: OptimizeContext) => invoke("ai_optimize_title", { context });
export const aiOptimizeNotes = (context: OptimizeContext) => invoke("ai_optimize_notes", { context });
export const aiOptimizeProgress = (context: ProgressOptimizeContext) =>
  invoke("ai_optimize_progress", { context });
export const aiParseDump = (context: DumpParseContext) => invoke("ai_parse_dump", { context });
export const aiParseDumpStream = (context: DumpParseContext, sessionId: string) =>
  invoke("ai_parse_dump_stream", { context, sessionId });
export const saveAiReport = (input: SaveReportInput) => invoke("save_ai_report", { input });
export const getAiReport = (input: GetReportInput) => invoke("get_ai_report", { input });
export const listAiReports = (input: ListReportsInput) => invoke("list_ai_reports", { input });
export const computeInsights = () => invoke("compute_insights");
export const aiGenerateReport = (input: GenerateReportInput) => invoke("ai_generate_report", { input });
export const aiGenerateReportStream = (input: StreamReportInput) =>
  invoke("ai_generate_report_stream", { input });
export const aiGenerateInsightsStream = (sessionId: string) =>
  invoke("ai_generate_insights_stream", { sessionId });
