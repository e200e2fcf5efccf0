// Backups: settings, archives, restore at the next start, folder choice and cloud folders.
import { invoke } from "../shell";
import type { BackupConfig, BackupInfo, BackupResult, CloudDir, RestoreResult } from "../types";

export const getBackupConfig = () => invoke<BackupConfig>("get_backup_config");
export const setBackupConfig = (config: BackupConfig) => invoke<null>("set_backup_config", { config });
export const createBackupNow = () => invoke<BackupResult>("create_backup_now");
export const listAllBackups = () => invoke<BackupInfo[]>("list_all_backups");
export const getBackupInfo = (backupPath: string) => invoke<BackupInfo>("get_backup_info", { backupPath });
export const restoreFromBackup = (backupPath: string) =>
  invoke<RestoreResult>("restore_from_backup", { backupPath });
export const deleteBackup = (backupPath: string) => invoke<null>("delete_backup", { backupPath });
// The chosen folder, or null when the dialog was cancelled.
export const selectBackupDirectory = () => invoke<string | null>("select_backup_directory");
export const detectCloudDirs = () => invoke<CloudDir[]>("detect_cloud_dirs");
export const revealBackupInFolder = (backupPath: string) =>
  invoke<null>("reveal_backup_in_folder", { backupPath });
