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
  // Reads again what is held, in one call, after the backend changed the log by itself (a
  // reminder fired, an action went with its firings): the whole log once it was read, and the
  // log of each given action that is held.
  refresh(actionIds?: readonly number[]): Promise<void>;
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
// Bumped by every read of the whole log, so that only the newest answer is shown.
let logReads = 0;
// Whether the whole log has been read since the page started (before that nothing is held).
let logRead = false;

export const useReminderLogStore = create<ReminderLogState>()((set, get) => {
  async function loadFirstPage(force: boolean) {
    if (get().loading && !force) return;
    const generation = filterGeneration;
    const read = ++logReads;
    set({ loading: true });
    try {
      const page = await ipc.listReminderLogs(0, LOG_PAGE_SIZE, get().projectFilter);
      if (generation !== filterGeneration) return;
      logRead = true;
      if (read !== logReads) return set({ loading: false });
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
      const read = ++logReads;
      set({ loading: true });
      try {
        const next = await ipc.listReminderLogs(page + 1, LOG_PAGE_SIZE, projectFilter);
        if (generation !== filterGeneration) return;
        if (read !== logReads) return set({ loading: false });
        // Firings logged since the held pages were read push older entries onto this page.
        const held = new Set(logs.map((l) => l.id));
        set({
          logs: [...logs, ...next.logs.filter((l) => !held.has(l.id))],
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

    async refresh(actionIds = []) {
      const held = get();
      const reads: Promise<void>[] = actionIds
        .filter((id) => held.actionLogs[id] !== undefined)
        .map(async (actionId) => {
          const shown = Math.max(ACTION_LOG_PAGE_SIZE, get().actionLogs[actionId]?.length ?? 0);
          // Whole pages of five, so that "查看更多" goes on where this read ends.
          const size = Math.ceil(shown / ACTION_LOG_PAGE_SIZE) * ACTION_LOG_PAGE_SIZE;
          const page = await ipc.listReminderLogsByAction(actionId, 0, size);
          set((s) => ({
            actionLogs: withEntry(s.actionLogs, actionId, page.logs),
            actionLogsTotal: withEntry(s.actionLogsTotal, actionId, page.total),
            actionLogsHasMore: withEntry(s.actionLogsHasMore, actionId, page.has_more),
          }));
        });
      if (logRead) {
        const generation = filterGeneration;
        const read = ++logReads;
        const { page, projectFilter } = held;
        // The pages held so far, read as one; the next page goes on from there.
        reads.push(
          ipc.listReminderLogs(0, (page + 1) * LOG_PAGE_SIZE, projectFilter).then((all) => {
            if (generation !== filterGeneration || read !== logReads) return;
            set({ logs: all.logs, total: all.total, hasMore: all.has_more, loading: false });
          }),
        );
      }
      const failed = (await Promise.allSettled(reads)).find((r) => r.status === "rejected");
      if (failed) console.error("Failed to read the reminder log again:", failed.reason);
    },
  };
});

export function resetReminderLogStore(): void {
  logRead = false;
  logReads++;
  filterGeneration++;
  useReminderLogStore.setState({ ...initialState });
}
