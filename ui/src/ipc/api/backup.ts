// Backups: settings, archives, restore at the next start, folder choice and cloud folders.
import { invoke } from "../shell";
import type { BackupConfig, BackupInfo, BackupResult, CloudDir, RestoreResult } from "../types";

export const getBackupConfig = (): Promise<BackupConfig> => invoke("get_backup_config");
export const setBackupConfig = (config: BackupConfig): Promise<null> =>
  invoke("set_backup_config", { config });
export const createBackupNow = (): Promise<BackupResult> => invoke("create_backup_now");
export const listAllBackups = (): Promise<BackupInfo[]> => invoke("list_all_backups");
export const getBackupInfo = (backupPath: string): Promise<BackupInfo> =>
  invoke("get_backup_info", { backupPath });
export const restoreFromBackup = (backupPath: string): Promise<RestoreResult> =>
  invoke("restore_from_backup", { backupPath });
export const deleteBackup = (backupPath: string): Promise<null> => invoke("delete_backup", { backupPath });
// The chosen folder, or null when the dialog was cancelled.
export const selectBackupDirectory = (): Promise<string | null> => invoke("select_backup_directory");
export const detectCloudDirs = (): Promise<CloudDir[]> => invoke("detect_cloud_dirs");
export const revealBackupInFolder = (backupPath: string): Promise<null> =>
  invoke("reveal_backup_in_folder", { backupPath });
// Why the restore asked for did not happen at this start; the backend tells it once, then null.
export const takeRestoreFailure = (): Promise<string | null> => invoke("take_restore_failure");
