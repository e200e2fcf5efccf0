// The backup settings and the archives of the backup folder, for the settings page's section.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { BackupConfig, BackupInfo } from "@/ipc";

export interface BackupState {
  config: BackupConfig | null;
  isLoadingConfig: boolean;
  isLoadingBackups: boolean;
  isBackingUp: boolean;
  isRestoring: boolean;
  backups: BackupInfo[];
  loadConfig(): Promise<void>;
  updateConfig(changes: Partial<BackupConfig>): Promise<void>;
  // Reads the settings again without the loading state (after a backup wrote `lastBackupAt`).
  reloadConfig(): Promise<void>;
  loadBackups(): Promise<void>;
  setBackingUp(flag: boolean): void;
  setRestoring(flag: boolean): void;
}

const initialState = {
  config: null as BackupConfig | null,
  isLoadingConfig: false,
  isLoadingBackups: false,
  isBackingUp: false,
  isRestoring: false,
  backups: [] as BackupInfo[],
};

// A reload in flight; a change waits for it so that it never sends settings older than the file's.
let reloading: Promise<void> | null = null;

export const useBackupStore = create<BackupState>()((set, get) => ({
  ...initialState,

  async loadConfig() {
    set({ isLoadingConfig: true });
    try {
      set({ config: await ipc.getBackupConfig() });
    } catch (e) {
      console.error("Failed to load backup config:", e);
    } finally {
      set({ isLoadingConfig: false });
    }
  },

  reloadConfig() {
    const run = (async () => {
      try {
        set({ config: await ipc.getBackupConfig() });
      } catch (e) {
        console.error("Failed to load backup config:", e);
      }
    })();
    reloading = run;
    void run.finally(() => {
      if (reloading === run) reloading = null;
    });
    return run;
  },

  // Sends the held settings with the changes; nothing before the settings were read.
  async updateConfig(changes) {
    if (reloading) await reloading;
    const held = get().config;
    if (!held) return;
    const config = { ...held, ...changes };
    try {
      await ipc.setBackupConfig(config);
    } catch (e) {
      console.error("Failed to update backup config:", e);
      throw e;
    }
    set({ config });
  },

  async loadBackups() {
    set({ isLoadingBackups: true });
    try {
      set({ backups: await ipc.listAllBackups() });
    } catch (e) {
      console.error("Failed to load backups:", e);
    } finally {
      set({ isLoadingBackups: false });
    }
  },

  setBackingUp: (isBackingUp) => set({ isBackingUp }),
  setRestoring: (isRestoring) => set({ isRestoring }),
}));

export function resetBackupStore(): void {
  reloading = null;
  useBackupStore.setState({ ...initialState });
}
