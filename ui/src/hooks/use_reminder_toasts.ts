// A toast for every reminder the backend fires, with a way to the action.
import { useEffect } from "react";
import { toast } from "sonner";
import { onBackendEvent } from "@/ipc";
import { useUiStore } from "@/stores";

export function useReminderToasts(): void {
  useEffect(() => {
    const sub = onBackendEvent("reminder-triggered", (p) => {
      // Titles come from the database: passed as plain strings, they are shown as text.
      toast("提醒", {
        description: p.custom_title ? p.custom_title : p.action_title,
        duration: 10_000,
        action: { label: "查看", onClick: () => useUiStore.getState().openDetailPanel(p.action_id) },
      });
    }).catch(() => () => {});
    return () => {
      void sub.then((unlisten) => unlisten());
    };
  }, []);
}
