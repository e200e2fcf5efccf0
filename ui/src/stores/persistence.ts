// Local storage for persisted stores that never throws: when the web view's storage cannot be
// used (absent, refused, full) the store simply keeps its state in memory.
import type { PersistStorage, StorageValue } from "zustand/middleware";

function localStorageOrNull(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// Reads only records written with `version`; any other record (another version, no version,
// unreadable JSON) is ignored so the store starts from its initial values.
export function versionedLocalStorage<S>(
  version: number,
  storage: () => Storage | null = localStorageOrNull,
): PersistStorage<S> {
  return {
    getItem(name) {
      try {
        const text = storage()?.getItem(name);
        if (!text) return null;
        const record = JSON.parse(text) as Partial<StorageValue<S>> | null;
        if (!record || typeof record !== "object" || record.version !== version) return null;
        if (!record.state || typeof record.state !== "object") return null;
        return record as StorageValue<S>;
      } catch {
        return null;
      }
    },
    setItem(name, value) {
      try {
        storage()?.setItem(name, JSON.stringify(value));
      } catch {
        // Full or refused: the state lives on in memory.
      }
    },
    removeItem(name) {
      try {
        storage()?.removeItem(name);
      } catch {
        // As above.
      }
    },
  };
}
