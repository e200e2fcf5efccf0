// Every backend command the page can call, mirroring the table in src/command_table.cpp (a test
// compares the two). Add a name here when it is added there.
export const BACKEND_COMMANDS = [
  // settings
  "get_setting",
  "set_setting",
  // release notes
  "get_changelog",
] as const;

export type BackendCommand = (typeof BACKEND_COMMANDS)[number];

// Commands of the shell's plugins: "plugin:<plugin>|<command>", checked by the permission set.
export type PluginCommand = `plugin:${string}|${string}`;

export type Command = BackendCommand | PluginCommand;
