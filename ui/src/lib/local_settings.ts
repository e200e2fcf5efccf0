// The page's own settings in the web view's local storage: every key is listed here, and every
// read and write goes through the guards below, which never throw. The storage may be absent,
// refused or full; a setting then reads as unset and a write is dropped, and the page goes on.
// (Settings the backend keeps are elsewhere: the settings table, the store plugin's files and
// the backup configuration.)

export const LOCAL_SETTING_KEYS = {
  // The ui store's persisted fields: a versioned JSON record (stores/persistence.ts).
  ui: "kelmora-ui",
  // The UTC date of Today's first drawing, "YYYY-MM-DD" (the day's carry-over runs once).
  lastVisitDate: "kelmora_last_visit_date",
  // The update the user chose to skip: its version text.
  skippedVersion: "kelmora_version_skipped",
} as const;

export type LocalSettingKey = (typeof LOCAL_SETTING_KEYS)[keyof typeof LOCAL_SETTING_KEYS];

// The web view's local storage, or null where it cannot be reached (reading the property itself
// throws where storage is refused).
export function webStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// The stored text of `key`, or null when unset or unreadable.
export function readLocalSetting(
  key: LocalSettingKey,
  storage: Pick<Storage, "getItem"> | null = webStorage(),
): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// Whether the text was stored.
export function writeLocalSetting(
  key: LocalSettingKey,
  value: string,
  storage: Pick<Storage, "setItem"> | null = webStorage(),
): boolean {
  if (!storage) return false;
  try {
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeLocalSetting(
  key: LocalSettingKey,
  storage: Pick<Storage, "removeItem"> | null = webStorage(),
): void {
  try {
    storage?.removeItem(key);
  } catch {
    // Refused: the setting stays; the next write replaces it.
  }
}
