// A toast for every reminder the backend fires, with a way to the action.
import { useEffect, useRef } from "react";
import { toast } from "sonner";
import { onBackendEvent } from "@/ipc";

// `showAction` shows the action's panel: where the user is, or on a page that has one.
export function useReminderToasts(showAction: (actionId: number) => void): void {
  const show = useRef(showAction);
  useEffect(() => {
    show.current = showAction;
  });
  useEffect(() => {
    const sub = onBackendEvent("reminder-triggered", (p) => {
      // Titles come from the database: passed as plain strings, they are shown as text.
      toast("提醒", {
        description: p.custom_title ? p.custom_title : p.action_title,
        duration: 10_000,
        action: { label: "查看", onClick: () => show.current(p.action_id) },
      });
    }).catch(() => () => {});
    return () => {
      void sub.then((unlisten) => unlisten());
    };
  }, []);
}
