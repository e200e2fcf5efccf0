// The focus session's rules: the end of a phase, the end of the session, and the session's
// action list, over the UI and action stores.
import { AnalyticsEvent, recordAnalyticsEvent, sendNotification, type Action } from "@/ipc";
import { notificationPermissionGranted } from "@/hooks/notification_permission";
import { matchesActionSearch } from "@/lib/action_search";
import { presetMinutes, useActionStore, useUiStore, type ActionWithSubtasks } from "@/stores";
import { playPhaseEndBeep } from "./beep";
import { shownSubtasks } from "@/components/focus";

async function notify(title: string, body: string): Promise<void> {
  try {
    if (await notificationPermissionGranted()) await sendNotification({ title, body });
  } catch (e) {
    console.error("Failed to show the phase notification:", e);
  }
}

// The countdown reached zero: beep, change the phase, then tell the desktop. The phase changes
// before anything is awaited, so the next countdown starts at once.
export function onPhaseEnd(beep: () => void = playPhaseEndBeep): Promise<void> {
  beep();
  const ui = useUiStore.getState();
  if (ui.pomodoroState === "working") {
    ui.startBreak();
    return notify("番茄时间到！", "休息一下吧");
  }
  if (ui.pomodoroState === "breaking") {
    ui.finishBreak();
    return notify("休息结束", "准备好开始下一轮了吗？");
  }
  return Promise.resolve();
}

// "结束专注": counts the session with its preset's work minutes, whether or not the phase ran out.
export function endSession(): void {
  const ui = useUiStore.getState();
  recordAnalyticsEvent(AnalyticsEvent.FOCUS_MODE_COMPLETED, {
    duration_minutes: presetMinutes(ui.pomodoroPreset).work,
  });
  ui.endPomodoro();
}

export interface SessionEntry {
  action: Action;
  subtasks: Action[];
}

// The session's top-level actions in session order (ids without one are skipped), each with its
// subtasks but the dropped ones.
export function sessionEntries(
  ids: readonly number[],
  actions: readonly Action[],
  subtasks: Record<number, Action[]>,
): SessionEntry[] {
  return ids.flatMap((id) => {
    const action = actions.find((a) => a.id === id);
    return action ? [{ action, subtasks: shownSubtasks(subtasks[id]) }] : [];
  });
}

export function sessionCandidates(
  entries: readonly ActionWithSubtasks[],
  sessionIds: readonly number[],
  search: string,
): ActionWithSubtasks[] {
  return entries.filter((e) => !sessionIds.includes(e.action.id) && matchesActionSearch(e, search));
}

// Adding a "ready" action starts it ("doing"); a failed change adds nothing.
export async function addToSession(action: Action): Promise<void> {
  if (action.status === "ready") await useActionStore.getState().changeStatus(action.id, { status: "doing" });
  useUiStore.getState().addSessionAction(action.id);
}

// Removing a "doing" entry sets it back to "ready" first; a failed change keeps the entry.
export async function removeFromSession(action: Action): Promise<void> {
  if (action.status === "doing") await useActionStore.getState().changeStatus(action.id, { status: "ready" });
  useUiStore.getState().removeSessionAction(action.id);
}
