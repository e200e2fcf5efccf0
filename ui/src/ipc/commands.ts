// Every backend command the page can call, mirroring the table in src/command_table.cpp (a test
// compares the two). Add a name here when it is added there.
// The AI service's commands, answered by the backend's AI module.
export const AI_COMMANDS = [
  "get_ai_config",
  "set_ai_config",
  "test_ai_connection",
  "ai_optimize_title",
  "ai_optimize_notes",
  "ai_optimize_progress",
  "ai_parse_dump",
  "ai_parse_dump_stream",
  "ai_generate_report_stream",
  "ai_generate_insights_stream",
  "save_ai_report",
  "get_ai_report",
  "list_ai_reports",
  "compute_insights",
  "ai_generate_report",
] as const;

export const BACKEND_COMMANDS = [
  // settings
  "get_setting",
  "set_setting",
  // release notes
  "get_changelog",
  // actions
  "list_actions",
  "get_action",
  "create_action",
  "batch_create_actions",
  "update_action",
  "change_action_status",
  "delete_action",
  "set_focus_slot",
  "clear_focus_slot",
  "list_all_subtasks",
  "list_subtasks",
  "count_subtasks",
  "reorder_actions",
  "carry_over_focus_actions",
  // action notes images
  "get_action_notes_images",
  "upload_action_notes_image",
  "delete_action_notes_image",
  // projects and their logo files
  "list_projects",
  "create_project",
  "update_project",
  "archive_project",
  "reorder_projects",
  "upload_project_logo",
  "delete_project_logo",
  "get_logo_path",
  "project_logo_exists",
  // collections
  "list_collections",
  "get_collection",
  "create_collection",
  "update_collection",
  "delete_collection",
  "reorder_collections",
  "get_collection_stats",
  // reminders and their trigger history
  "list_reminders",
  "create_reminder",
  "update_reminder",
  "delete_reminder",
  "list_reminder_logs",
  "list_reminder_logs_by_action",
  // people, blockers, references, web page titles, progress log and progress images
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
  // The opener needs the shell; `app` is supplied by it, never sent by the page.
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
  // backup and restore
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
  ...AI_COMMANDS,
] as const;

export type BackendCommand = (typeof BACKEND_COMMANDS)[number];

// Commands of the shell's plugins: "plugin:<plugin>|<command>", checked by the permission set.
export type PluginCommand = `plugin:${string}|${string}`;

export type Command = BackendCommand | PluginCommand;
