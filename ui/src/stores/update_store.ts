// The update flow's state: the offered update, its handle, the dialog and the download's progress.
import { create } from "zustand";
import type { UpdateOffer } from "@/ipc";

export interface UpdateInfo {
  version: string;
  notes: string;
  currentVersion: string;
}

export type UpdateStatus = "idle" | "checking" | "available" | "downloading" | "installing" | "error";

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  percent: number;
}

export interface UpdateState {
  updateInfo: UpdateInfo | null;
  updateHandle: UpdateOffer | null;
  showUpdateModal: boolean;
  status: UpdateStatus;
  progress: UpdateProgress;
  errorMessage: string | null;
  setUpdateInfo(info: UpdateInfo | null): void;
  setUpdateHandle(handle: UpdateOffer | null): void;
  setShowUpdateModal(show: boolean): void;
  setStatus(status: UpdateStatus): void;
  setProgress(progress: UpdateProgress): void;
  setErrorMessage(message: string | null): void;
  reset(): void;
}

export const NO_PROGRESS: UpdateProgress = { downloaded: 0, total: null, percent: 0 };

const initialState = {
  updateInfo: null as UpdateInfo | null,
  updateHandle: null as UpdateOffer | null,
  showUpdateModal: false,
  status: "idle" as UpdateStatus,
  progress: NO_PROGRESS,
  errorMessage: null as string | null,
};

export const useUpdateStore = create<UpdateState>()((set) => ({
  ...initialState,
  setUpdateInfo: (updateInfo) => set({ updateInfo }),
  setUpdateHandle: (updateHandle) => set({ updateHandle }),
  setShowUpdateModal: (showUpdateModal) => set({ showUpdateModal }),
  setStatus: (status) => set({ status }),
  setProgress: (progress) => set({ progress }),
  setErrorMessage: (errorMessage) => set({ errorMessage }),
  reset: () => set({ ...initialState }),
}));
