import { afterEach, describe, expect, it, vi } from "vitest";
import {
  LOCAL_SETTING_KEYS,
  readLocalSetting,
  removeLocalSetting,
  webStorage,
  writeLocalSetting,
} from "./local_settings";

const KEY = LOCAL_SETTING_KEYS.skippedVersion;
const refuse = () => {
  throw new DOMException("refused", "SecurityError");
};

afterEach(() => vi.unstubAllGlobals());

describe("local settings", () => {
  it("keeps the stored formats' keys", () => {
    expect(LOCAL_SETTING_KEYS).toEqual({
      ui: "kelmora-ui",
      lastVisitDate: "kelmora_last_visit_date",
      skippedVersion: "kelmora_version_skipped",
    });
  });

  it("reads back what it wrote and forgets what it removed", () => {
    const data = new Map<string, string>();
    vi.stubGlobal("localStorage", {
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
      removeItem: (k: string) => void data.delete(k),
    });
    expect(readLocalSetting(KEY)).toBeNull();
    expect(writeLocalSetting(KEY, "1.15.1")).toBe(true);
    expect(data.get("kelmora_version_skipped")).toBe("1.15.1");
    expect(readLocalSetting(KEY)).toBe("1.15.1");
    removeLocalSetting(KEY);
    expect(readLocalSetting(KEY)).toBeNull();
  });

  it.each([
    { name: "no storage", storage: undefined },
    {
      name: "a storage whose every call is refused",
      storage: { getItem: refuse, setItem: refuse, removeItem: refuse },
    },
    {
      name: "a full storage",
      storage: {
        getItem: () => null,
        setItem: () => {
          throw new DOMException("full", "QuotaExceededError");
        },
        removeItem: () => {},
      },
    },
  ])("with $name reads nothing, stores nothing and never throws", ({ storage }) => {
    vi.stubGlobal("localStorage", storage);
    expect(readLocalSetting(KEY)).toBeNull();
    expect(writeLocalSetting(KEY, "1.15.1")).toBe(false);
    expect(() => removeLocalSetting(KEY)).not.toThrow();
  });

  it("counts a storage whose very property throws as none", () => {
    Object.defineProperty(globalThis, "localStorage", { configurable: true, get: refuse });
    try {
      expect(webStorage()).toBeNull();
      expect(readLocalSetting(KEY)).toBeNull();
      expect(writeLocalSetting(KEY, "x")).toBe(false);
    } finally {
      delete (globalThis as { localStorage?: unknown }).localStorage;
    }
  });
});
