// View state: the capture dialog, the detail panel and its back stack, the Projects page's view
// options and the pomodoro timer with its session actions. Part of it survives reloads.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { AnalyticsEvent, recordAnalyticsEvent } from "@/ipc";
import { todayUtc } from "@/lib/dates";
import { LOCAL_SETTING_KEYS } from "@/lib/local_settings";
import { useActionStore } from "./action_store";
import { versionedLocalStorage } from "./persistence";

export type ProjectsViewMode = "grouped" | "flat" | "collection";
export type PomodoroState = "idle" | "working" | "breaking";

export const UI_STORAGE_KEY = LOCAL_SETTING_KEYS.ui;

// The persisted fields, in the order they are written.
export interface PersistedUiState {
  sidebarCollapsed: boolean;
  pomodoroState: PomodoroState;
  pomodoroPreset: string;
  pomodoroEndTime: number | null;
  sessionActionIds: number[];
  projectsViewMode: ProjectsViewMode;
  projectsShowCompleted: boolean;
}

export interface UiState extends PersistedUiState {
  quickCaptureOpen: boolean;
  detailPanelOpen: boolean;
  detailActionId: number | null;
  detailNavigationStack: number[];
  detailFullscreen: boolean;
  // How far the toasts stand above the window's bottom edge to stay clear of what lies there
  // (the detail panel's status bar), in pixels.
  toastLift: number;

  setQuickCaptureOpen(open: boolean): void;
  setSidebarCollapsed(collapsed: boolean): void;
  setProjectsViewMode(mode: ProjectsViewMode): void;
  setProjectsShowCompleted(show: boolean): void;

  startPomodoro(preset: string): void;
  startBreak(): void;
  startNextRound(): void;
  finishBreak(): void;
  endPomodoro(): void;
  addSessionAction(id: number): void;
  removeSessionAction(id: number): void;
  clearSessionActions(): void;

  openDetailPanel(actionId: number): void;
  closeDetailPanel(): void;
  navigateToSubtask(actionId: number): void;
  navigateBack(): void;
  toggleDetailFullscreen(): void;
  setToastLift(px: number): void;
}

const PERSISTED_KEYS = [
  "sidebarCollapsed",
  "pomodoroState",
  "pomodoroPreset",
  "pomodoroEndTime",
  "sessionActionIds",
  "projectsViewMode",
  "projectsShowCompleted",
] as const satisfies readonly (keyof PersistedUiState)[];

// The work and break minutes of a preset "work/break". A malformed preset (none is offered)
// counts as 0 minutes, so its phase is over at once rather than never.
export function presetMinutes(preset: string): { work: number; rest: number } {
  const [work, rest] = preset.split("/").map((part) => Number.parseInt(part, 10));
  return { work: Number.isFinite(work) ? work : 0, rest: Number.isFinite(rest) ? rest : 0 };
}

const MINUTE = 60_000;
const isOpen = (status: string) => status !== "done" && status !== "dropped";

export function createUiStore(storage = versionedLocalStorage<PersistedUiState>(0)) {
  return create<UiState>()(
    persist(
      (set, get) => ({
        quickCaptureOpen: false,
        sidebarCollapsed: false,
        projectsViewMode: "grouped",
        projectsShowCompleted: false,
        pomodoroState: "idle",
        pomodoroPreset: "25/5",
        pomodoroEndTime: null,
        sessionActionIds: [],
        detailPanelOpen: false,
        detailActionId: null,
        detailNavigationStack: [],
        detailFullscreen: false,
        toastLift: 0,

        setQuickCaptureOpen: (quickCaptureOpen) => set({ quickCaptureOpen }),
        setSidebarCollapsed: (sidebarCollapsed) => set({ sidebarCollapsed }),
        setProjectsViewMode: (projectsViewMode) => set({ projectsViewMode }),
        setProjectsShowCompleted: (projectsShowCompleted) => set({ projectsShowCompleted }),

        startPomodoro(preset) {
          const { work } = presetMinutes(preset);
          const today = todayUtc();
          const actions = useActionStore.getState().actions;
          const taken = actions
            .filter(
              (a) =>
                isOpen(a.status) &&
                ((a.focus_slot !== null && a.focus_date === today) || a.status === "doing"),
            )
            .map((a) => a.id);
          const kept = get().sessionActionIds.filter((id) => {
            const action = actions.find((a) => a.id === id);
            return action !== undefined && isOpen(action.status);
          });
          set({
            pomodoroState: "working",
            pomodoroPreset: preset,
            pomodoroEndTime: Date.now() + work * MINUTE,
            sessionActionIds: [...new Set([...kept, ...taken])],
          });
          recordAnalyticsEvent(AnalyticsEvent.FOCUS_MODE_STARTED, { duration_minutes: work });
        },
        startBreak() {
          const { rest } = presetMinutes(get().pomodoroPreset);
          set({ pomodoroState: "breaking", pomodoroEndTime: Date.now() + rest * MINUTE });
        },
        startNextRound() {
          const { work } = presetMinutes(get().pomodoroPreset);
          set({ pomodoroState: "working", pomodoroEndTime: Date.now() + work * MINUTE });
        },
        finishBreak: () => set({ pomodoroEndTime: null }),
        endPomodoro: () => set({ pomodoroState: "idle", pomodoroEndTime: null }),
        addSessionAction(id) {
          const { actions, subtasks } = useActionStore.getState();
          const action =
            actions.find((a) => a.id === id) ??
            Object.values(subtasks)
              .flat()
              .find((a) => a.id === id);
          const sessionId = action?.parent_id ?? id;
          const current = get().sessionActionIds;
          if (!current.includes(sessionId)) set({ sessionActionIds: [...current, sessionId] });
        },
        removeSessionAction: (id) =>
          set({ sessionActionIds: get().sessionActionIds.filter((x) => x !== id) }),
        clearSessionActions: () => set({ sessionActionIds: [] }),

        openDetailPanel: (actionId) =>
          set({
            detailPanelOpen: true,
            detailActionId: actionId,
            detailNavigationStack: [],
            detailFullscreen: false,
          }),
        closeDetailPanel: () =>
          set({
            detailPanelOpen: false,
            detailActionId: null,
            detailNavigationStack: [],
            detailFullscreen: false,
          }),
        navigateToSubtask(actionId) {
          const { detailActionId, detailNavigationStack } = get();
          set({
            detailNavigationStack:
              detailActionId === null ? detailNavigationStack : [...detailNavigationStack, detailActionId],
            detailActionId: actionId,
          });
        },
        navigateBack() {
          const stack = get().detailNavigationStack;
          if (stack.length === 0) {
            set({ detailActionId: null, detailPanelOpen: false });
            return;
          }
          set({ detailNavigationStack: stack.slice(0, -1), detailActionId: stack[stack.length - 1] });
        },
        toggleDetailFullscreen: () => set({ detailFullscreen: !get().detailFullscreen }),
        setToastLift(px) {
          if (get().toastLift !== px) set({ toastLift: px });
        },
      }),
      {
        name: UI_STORAGE_KEY,
        version: 0,
        storage,
        partialize: (s): PersistedUiState => ({
          sidebarCollapsed: s.sidebarCollapsed,
          pomodoroState: s.pomodoroState,
          pomodoroPreset: s.pomodoroPreset,
          pomodoroEndTime: s.pomodoroEndTime,
          sessionActionIds: s.sessionActionIds,
          projectsViewMode: s.projectsViewMode,
          projectsShowCompleted: s.projectsShowCompleted,
        }),
        // Only the persisted fields are taken from a stored record; the dialog and the panel
        // always start closed.
        merge(stored, current) {
          const record = (stored ?? {}) as Partial<PersistedUiState>;
          const picked: Partial<PersistedUiState> = {};
          for (const key of PERSISTED_KEYS)
            if (key in record) (picked as Record<string, unknown>)[key] = record[key];
          return { ...current, ...picked };
        },
      },
    ),
  );
}

export const useUiStore = createUiStore();
