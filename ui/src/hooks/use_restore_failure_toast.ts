// A restore the user asked for that failed at this start: the page shows the old data, and says
// why once.
import { useEffect } from "react";
import { toast } from "sonner";
import { takeRestoreFailure } from "@/ipc";

export function useRestoreFailureToast(): void {
  useEffect(() => {
    // The backend answers the reason to the first call only, so a second mount shows nothing.
    takeRestoreFailure()
      .then((reason) => {
        if (reason !== null)
          toast.error("恢复失败，已保留原有数据", { description: reason, duration: 10_000 });
      })
      .catch((e: unknown) => console.error("Failed to read the restore result:", e));
  }, []);
}
