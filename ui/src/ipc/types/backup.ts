// Backup records (camelCase keys) and the payloads of the backup loop's events.

export interface BackupConfig {
  enabled: boolean;
  // null: the folder "backups" of the data directory for manual backups, none for the loop.
  backupDir: string | null;
  intervalHours: number;
  maxBackups: number;
  // RFC 3339 UTC.
  lastBackupAt: string | null;
}

export interface BackupResult {
  success: boolean;
  message: string;
  // null for a failure.
  backupPath: string | null;
  durationMs: number;
  imageCount: number;
}

export interface BackupInfo {
  filename: string;
  path: string;
  size: number;
  // RFC 3339 UTC, or "".
  createdAt: string;
  imageCount: number | null;
  isValid: boolean;
}

export interface RestoreResult {
  success: boolean;
  message: string;
}

export interface CloudDir {
  name: string;
  path: string;
  provider: "icloud" | "dropbox" | "onedrive";
}

export interface BackupFailedPayload {
  error: string;
}
