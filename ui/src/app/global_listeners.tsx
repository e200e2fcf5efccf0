// Behaviour of the whole page that belongs to no screen: the follow-up notification and the
// reminder toasts. Renders nothing.
import { useNavigate } from "react-router";
import { useFollowUpNotifications } from "@/hooks/use_follow_up_notifications";
import { useReminderToasts } from "@/hooks/use_reminder_toasts";
import { useUiStore } from "@/stores";
import { showsPanel } from "./routes";

export function GlobalListeners() {
  const navigate = useNavigate();
  useFollowUpNotifications();
  useReminderToasts((actionId) => {
    // Pages without a panel would hold it open unseen; Today shows it.
    if (!showsPanel(window.location.pathname)) void navigate("/today");
    useUiStore.getState().openDetailPanel(actionId);
  });
  return null;
}
