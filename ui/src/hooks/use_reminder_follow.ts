// What a fired reminder changes while the page is open: the reminder log, the action's own
// history, and its reminders (a one-shot one is spent, a repeating one has fired again).
import { useEffect } from "react";
import { endSubscriptions, onBackendEvent } from "@/ipc";
import { useReminderLogStore, useReminderStore } from "@/stores";

export function useReminderFollow(): void {
  useEffect(() => {
    const sub = onBackendEvent("reminder-triggered", (p) => {
      void useReminderLogStore.getState().refresh([p.action_id]);
      void useReminderStore.getState().refreshReminders(p.action_id);
    });
    return () => endSubscriptions([sub]);
  }, []);
}
