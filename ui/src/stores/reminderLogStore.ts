// The reminder trigger log, paged: the whole log (optionally of one project) and the log of each action.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { ReminderLog } from "@/ipc";
import { withEntry } from "./records";

export const LOG_PAGE_SIZE = 20;
export const ACTION_LOG_PAGE_SIZE = 5;

export interface ReminderLogState {
  logs: ReminderLog[];
  total: number;
  page: number;
  hasMore: boolean;
  loading: boolean;
  projectFilter: number | undefined;
  actionLogs: Record<number, ReminderLog[]>;
  actionLogsTotal: Record<number, number>;
  actionLogsHasMore: Record<number, boolean>;
  actionLogsLoading: Record<number, boolean>;
  fetchLogs(): Promise<void>;
  loadMore(): Promise<void>;
  setProjectFilter(projectId: number | undefined): Promise<void>;
  // reset: the first page replaces what is held; otherwise the next page is appended.
  fetchActionLogs(actionId: number, reset?: boolean): Promise<void>;
  loadMoreActionLogs(actionId: number): Promise<void>;
}

const initialState = {
  logs: [] as ReminderLog[],
  total: 0,
  page: 0,
  hasMore: false,
  loading: false,
  projectFilter: undefined as number | undefined,
  actionLogs: {} as Record<number, ReminderLog[]>,
  actionLogsTotal: {} as Record<number, number>,
  actionLogsHasMore: {} as Record<number, boolean>,
  actionLogsLoading: {} as Record<number, boolean>,
};

// Bumped by every change of the filter, so that an answer for an older filter is dropped.
let filterGeneration = 0;

export const useReminderLogStore = create<ReminderLogState>()((set, get) => {
  async function loadFirstPage(force: boolean) {
    if (get().loading && !force) return;
    const generation = filterGeneration;
    set({ loading: true });
    try {
      const page = await ipc.listReminderLogs(0, LOG_PAGE_SIZE, get().projectFilter);
      if (generation !== filterGeneration) return;
      set({ logs: page.logs, total: page.total, page: 0, hasMore: page.has_more, loading: false });
    } catch {
      if (generation === filterGeneration) set({ loading: false });
    }
  }

  return {
    ...initialState,

    fetchLogs: () => loadFirstPage(false),

    async loadMore() {
      const { loading, hasMore, page, logs, projectFilter } = get();
      if (loading || !hasMore) return;
      const generation = filterGeneration;
      set({ loading: true });
      try {
        const next = await ipc.listReminderLogs(page + 1, LOG_PAGE_SIZE, projectFilter);
        if (generation !== filterGeneration) return;
        set({
          logs: [...logs, ...next.logs],
          total: next.total,
          page: page + 1,
          hasMore: next.has_more,
          loading: false,
        });
      } catch {
        if (generation === filterGeneration) set({ loading: false });
      }
    },

    // A load still running for the old filter is overtaken: its answer is dropped.
    async setProjectFilter(projectId) {
      filterGeneration++;
      set({ projectFilter: projectId, logs: [], page: 0, hasMore: false });
      await loadFirstPage(true);
    },

    async fetchActionLogs(actionId, reset = true) {
      if (!reset) return get().loadMoreActionLogs(actionId);
      if (get().actionLogsLoading[actionId]) return;
      set((s) => ({ actionLogsLoading: withEntry(s.actionLogsLoading, actionId, true) }));
      try {
        const page = await ipc.listReminderLogsByAction(actionId, 0, ACTION_LOG_PAGE_SIZE);
        set((s) => ({
          actionLogs: withEntry(s.actionLogs, actionId, page.logs),
          actionLogsTotal: withEntry(s.actionLogsTotal, actionId, page.total),
          actionLogsHasMore: withEntry(s.actionLogsHasMore, actionId, page.has_more),
        }));
      } catch {
        // Nothing shown; the flag is cleared below.
      } finally {
        set((s) => ({ actionLogsLoading: withEntry(s.actionLogsLoading, actionId, false) }));
      }
    },

    async loadMoreActionLogs(actionId) {
      const s0 = get();
      if (s0.actionLogsLoading[actionId] || s0.actionLogsHasMore[actionId] !== true) return;
      const held = s0.actionLogs[actionId] ?? [];
      set((s) => ({ actionLogsLoading: withEntry(s.actionLogsLoading, actionId, true) }));
      try {
        const page = await ipc.listReminderLogsByAction(
          actionId,
          Math.floor(held.length / ACTION_LOG_PAGE_SIZE),
          ACTION_LOG_PAGE_SIZE,
        );
        set((s) => ({
          actionLogs: withEntry(s.actionLogs, actionId, [...held, ...page.logs]),
          actionLogsTotal: withEntry(s.actionLogsTotal, actionId, page.total),
          actionLogsHasMore: withEntry(s.actionLogsHasMore, actionId, page.has_more),
        }));
      } catch {
        // As above.
      } finally {
        set((s) => ({ actionLogsLoading: withEntry(s.actionLogsLoading, actionId, false) }));
      }
    },
  };
});

export function resetReminderLogStore(): void {
  filterGeneration++;
  useReminderLogStore.setState({ ...initialState });
}
