import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import type { BackupConfig } from "@/ipc";
import { resetBackupStore, useBackupStore } from "./backup_store";

let fake: FakeShell;
const store = () => useBackupStore.getState();
const config = (over: Partial<BackupConfig> = {}): BackupConfig => ({
  enabled: false,
  backupDir: "/b",
  intervalHours: 24,
  maxBackups: 7,
  lastBackupAt: null,
  ...over,
});

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetBackupStore();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("BackupStore", () => {
  it("sends nothing before the settings were read", async () => {
    await store().updateConfig({ maxBackups: 3 });
    expect(fake.calls).toEqual([]);
  });

  it("merges a change into the held settings; a refusal rethrows and keeps them", async () => {
    fake.on("get_backup_config", () => config());
    fake.on("set_backup_config", () => null);
    await store().loadConfig();
    await store().updateConfig({ intervalHours: 6 });
    expect(fake.argsOf("set_backup_config")).toEqual([{ config: config({ intervalHours: 6 }) }]);
    expect(store().config?.intervalHours).toBe(6);

    fake.on("set_backup_config", () => {
      throw "Failed to write backup config: disk full";
    });
    await expect(store().updateConfig({ maxBackups: 30 })).rejects.toBe(
      "Failed to write backup config: disk full",
    );
    expect(store().config).toEqual(config({ intervalHours: 6 }));
  });

  it("a change after a backup waits for the settings read again, so lastBackupAt is not stale", async () => {
    fake.on("get_backup_config", () => config());
    fake.on("set_backup_config", () => null);
    await store().loadConfig();
    let answer!: (c: BackupConfig) => void;
    fake.on("get_backup_config", () => new Promise<BackupConfig>((r) => (answer = r)));
    const reload = store().reloadConfig();
    const change = store().updateConfig({ enabled: true });
    answer(config({ lastBackupAt: "2026-12-15T10:00:00Z" }));
    await Promise.all([reload, change]);
    expect(fake.argsOf("set_backup_config")).toEqual([
      { config: config({ enabled: true, lastBackupAt: "2026-12-15T10:00:00Z" }) },
    ]);
  });

  it("a failed load keeps what was held and clears the loading flags", async () => {
    fake.on("list_all_backups", () => [{ filename: "a.zip" }]);
    await store().loadBackups();
    fake.on("list_all_backups", () => {
      throw "Failed to read backup folder: denied";
    });
    fake.on("get_backup_config", () => {
      throw "Failed to read backup config";
    });
    await store().loadBackups();
    await store().loadConfig();
    expect(store()).toMatchObject({ isLoadingBackups: false, isLoadingConfig: false, config: null });
    expect(store().backups).toHaveLength(1);
  });
});
