// Behaviour of the whole page that belongs to no screen: the follow-up notification, the
// reminder toasts, what a fired reminder changes, the day moving on, and the word on a restore
// that failed at this start. Renders nothing.
import { useEffect } from "react";
import { useNavigate } from "react-router";
import { useDayClock } from "@/hooks/use_day_clock";
import { useFollowUpNotifications } from "@/hooks/use_follow_up_notifications";
import { useReminderToasts } from "@/hooks/use_reminder_toasts";
import { useRestoreFailureToast } from "@/hooks/use_restore_failure_toast";
import { followChanges, useUiStore } from "@/stores";
import { showsPanel } from "./routes";

export function GlobalListeners() {
  const navigate = useNavigate();
  useDayClock();
  useFollowUpNotifications();
  useEffect(() => followChanges(), []);
  useRestoreFailureToast();
  useReminderToasts((actionId) => {
    // Pages without a panel would hold it open unseen; Today shows it.
    if (!showsPanel(window.location.pathname)) void navigate("/today");
    useUiStore.getState().openDetailPanel(actionId);
  });
  return null;
}
