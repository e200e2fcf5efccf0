// Local storage for persisted stores that never throws: when the web view's storage cannot be
// used (absent, refused, full) the store simply keeps its state in memory.
import type { PersistStorage, StorageValue } from "zustand/middleware";
import {
  type LocalSettingKey,
  readLocalSetting,
  removeLocalSetting,
  webStorage,
  writeLocalSetting,
} from "@/lib/local_settings";

// Reads only records written with `version`; any other record (another version, no version,
// unreadable JSON) is ignored so the store starts from its initial values. The store's name is
// its key of @/lib/local_settings.
export function versionedLocalStorage<S>(
  version: number,
  storage: () => Storage | null = webStorage,
): PersistStorage<S> {
  return {
    getItem(name) {
      const text = readLocalSetting(name as LocalSettingKey, storage());
      if (!text) return null;
      try {
        const record = JSON.parse(text) as Partial<StorageValue<S>> | null;
        if (!record || typeof record !== "object" || record.version !== version) return null;
        if (!record.state || typeof record.state !== "object") return null;
        return record as StorageValue<S>;
      } catch {
        return null;
      }
    },
    // Full or refused: the state lives on in memory.
    setItem: (name, value) =>
      void writeLocalSetting(name as LocalSettingKey, JSON.stringify(value), storage()),
    removeItem: (name) => removeLocalSetting(name as LocalSettingKey, storage()),
  };
}
