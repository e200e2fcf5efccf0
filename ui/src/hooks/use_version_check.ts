// The update flow for components: its state and operations, and the one check after start.
import { useEffect } from "react";
import { useShallow } from "zustand/react/shallow";
import { useUpdateStore } from "@/stores/update_store";
import {
  checkForUpdate,
  closeModal,
  remindLater,
  retry,
  skipVersion,
  startDownloadAndInstall,
} from "./update_flow";

const STARTUP_DELAY_MS = 2000;

export function useVersionCheck() {
  const state = useUpdateStore(
    useShallow((s) => ({
      updateInfo: s.updateInfo,
      showUpdateModal: s.showUpdateModal,
      status: s.status,
      progress: s.progress,
      errorMessage: s.errorMessage,
    })),
  );
  return {
    ...state,
    checkForUpdate,
    startDownloadAndInstall,
    skipVersion,
    remindLater,
    closeModal,
    retry,
    reset: () => useUpdateStore.getState().reset(),
  };
}

// The check two seconds after the root has mounted, once per mount; its answer is not looked at.
export function useStartupUpdateCheck() {
  const flow = useVersionCheck();
  useEffect(() => {
    const timer = setTimeout(() => void checkForUpdate(false), STARTUP_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return flow;
}
