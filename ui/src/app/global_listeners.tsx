// Behaviour of the whole page that belongs to no screen: the follow-up notification and the
// reminder toasts. Renders nothing.
import { useFollowUpNotifications } from "@/hooks/use_follow_up_notifications";
import { useReminderToasts } from "@/hooks/use_reminder_toasts";

export function GlobalListeners() {
  useFollowUpNotifications();
  useReminderToasts();
  return null;
}
