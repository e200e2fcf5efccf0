// Once per UTC date (per page lifetime) a desktop notification about waiting actions that are
// due; a click on one of the program's notifications brings the window to "/today".
import { useEffect, useRef } from "react";
import { useNavigate } from "react-router";
import { focusWindow, onNotificationAction, readStoredSetting, sendNotification, showWindow } from "@/ipc";
import { todayUtc } from "@/lib/dates";
import { dueFollowUps, followUpNotification } from "@/lib/follow_up";
import { selectWaitingActions, useActionStore, useDayStore } from "@/stores";
import { notificationPermissionGranted } from "./notification_permission";

const CHECK_PERIOD_MS = 3_600_000;

export function useFollowUpNotifications(): void {
  // How many are due, not the list itself: a change elsewhere in the actions (a row marked
  // done) neither calls the backend nor draws this again.
  const today = useDayStore((s) => s.utc);
  const due = useActionStore((s) => dueFollowUps(selectWaitingActions(s), today).length);
  const lastNotified = useRef("");
  const navigate = useNavigate();

  // A check at mount, every hour, and at once whenever the number of due follow-ups or the day
  // changes (which also restarts the hourly timer).
  useEffect(() => {
    const check = async () => {
      try {
        if (!(await readStoredSetting("notificationsEnabled"))) return;
        if (!(await notificationPermissionGranted())) return;
        const due = dueFollowUps(useActionStore.getState().actions, todayUtc());
        if (due.length === 0) return;
        const today = todayUtc();
        // Compared and set in one step after the waits, so overlapping checks notify once.
        if (lastNotified.current === today) return;
        lastNotified.current = today;
        await sendNotification(followUpNotification(due.length));
      } catch (e) {
        console.error("Notification check failed:", e);
      }
    };
    void check();
    const timer = setInterval(() => void check(), CHECK_PERIOD_MS);
    return () => clearInterval(timer);
  }, [due, today]);

  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;
  useEffect(() => {
    let ended = false;
    const sub = onNotificationAction(async () => {
      if (ended) return;
      try {
        await showWindow();
        await focusWindow();
        await navigateRef.current("/today");
      } catch (e) {
        console.error("Failed to show the window:", e);
      }
    }).catch(() => () => {});
    return () => {
      ended = true;
      void sub.then((end) => end());
    };
  }, []);
}
