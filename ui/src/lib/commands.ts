// Every backend command the page can call, mirroring the table in src/command_table.cpp (a test
// compares the two). Add a name here when it is added there.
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
  // collections
  "list_collections",
  "get_collection",
  "create_collection",
  "update_collection",
  "delete_collection",
  "reorder_collections",
  "get_collection_stats",
] as const;

export type BackendCommand = (typeof BACKEND_COMMANDS)[number];

// Commands of the shell's plugins: "plugin:<plugin>|<command>", checked by the permission set.
export type PluginCommand = `plugin:${string}|${string}`;

export type Command = BackendCommand | PluginCommand;
