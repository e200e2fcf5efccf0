// Backup records (camelCase keys).

// backupDir null: the folder "backups" of the data directory for manual backups, none for the
// loop; lastBackupAt RFC 3339 UTC.
export type { BackupConfig } from "../command_results";

// backupPath is null for a failure; createdAt RFC 3339 UTC, or "".
export type { BackupInfo, BackupResult, CloudDir, RestoreResult } from "../command_results";
