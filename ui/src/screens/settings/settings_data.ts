// The settings page's fixed choices: its sections, the AI service presets, the release notes'
// category labels and the backup intervals and kept counts.
import type { AiConfig } from "@/ipc";

export type SettingsSectionKey = "notification" | "ai" | "backup" | "changelog" | "about";

export const AI_PROVIDER_PRESETS = [
  { label: "DeepSeek", apiUrl: "https://api.deepseek.com/v1", modelName: "deepseek-chat" },
  { label: "通义千问", apiUrl: "https://dashscope.aliyuncs.com/compatible-mode/v1", modelName: "qwen-plus" },
  { label: "OpenAI", apiUrl: "https://api.openai.com/v1", modelName: "gpt-4o-mini" },
  { label: "Ollama", apiUrl: "http://localhost:11434/v1", modelName: "llama3.2" },
] as const;

export const DEFAULT_AI_FORM: AiConfig = {
  apiUrl: AI_PROVIDER_PRESETS[2].apiUrl,
  apiKey: "",
  modelName: "gpt-4o-mini",
};

// The form differs from the stored settings; before any were loaded it always does.
export function aiFormDirty(form: AiConfig, stored: AiConfig | null): boolean {
  if (!stored) return true;
  const text = (c: AiConfig) =>
    JSON.stringify({ apiUrl: c.apiUrl, apiKey: c.apiKey, modelName: c.modelName });
  return text(form) !== text(stored);
}

export const CHANGELOG_CATEGORY_LABELS: Record<string, string> = {
  Added: "新增",
  Changed: "变更",
  Fixed: "修复",
  Removed: "移除",
  Deprecated: "弃用",
  Security: "安全",
};

export const changelogCategoryLabel = (category: string) => CHANGELOG_CATEGORY_LABELS[category] ?? category;

export const BACKUP_INTERVALS = [
  { hours: 6, label: "每6小时" },
  { hours: 12, label: "每12小时" },
  { hours: 24, label: "每天" },
  { hours: 72, label: "每3天" },
  { hours: 168, label: "每周" },
] as const;

export const BACKUP_KEEP_COUNTS = [3, 5, 7, 14, 30] as const;

// A detected cloud folder's backup folder, with a forward slash whatever the platform.
export const cloudBackupDir = (path: string) => `${path}/Kelmora Backups`;

export const SUPPORT_EMAIL = "support@kelmora.app";
