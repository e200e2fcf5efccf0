// Progress entries per action (newest occurred_at first), the latest entry per action and the
// entries of a parent's subtasks.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type {
  ActionProgress,
  CreateProgressInput,
  ImageData,
  ProgressImage,
  SubtaskProgress,
  UpdateProgressInput,
} from "@/ipc";
import { EMPTY_LIST, loadPerAction, removeById, replaceById, withEntries, withEntry } from "./records";

// The most ids one batched read of latest entries asks for; the backend takes no more.
export const LATEST_BATCH_MAX = 500;

// Latest-entry reads asked for within one frame (every drawn row's badge asks for its own) go
// to the backend as one call per LATEST_BATCH_MAX ids, and each call's answers go into the store
// in one update. An id asked again while its read is queued or under way shares that read. A
// failed call rejects its ids' promises and forgets them, so a later draw asks again.
function latestReader(land: (entries: ReadonlyMap<number, ActionProgress | null>) => void, delayMs = 16) {
  type Waiter = { resolve(v: ActionProgress | null): void; reject(e: unknown): void };
  const inFlight = new Map<number, Promise<ActionProgress | null>>();
  let queued = new Map<number, Waiter>();
  let timer: ReturnType<typeof setTimeout> | null = null;

  async function send(waiters: Map<number, Waiter>) {
    const ids = [...waiters.keys()];
    try {
      const answer = await ipc.getLatestProgressBatch(ids);
      const entries = new Map(ids.map((id) => [id, answer[String(id)] ?? null] as const));
      land(entries);
      for (const [id, waiter] of waiters) {
        inFlight.delete(id);
        waiter.resolve(entries.get(id) ?? null);
      }
    } catch (e) {
      for (const [id, waiter] of waiters) {
        inFlight.delete(id);
        waiter.reject(e);
      }
    }
  }

  function flush() {
    timer = null;
    const all = [...queued];
    queued = new Map();
    for (let i = 0; i < all.length; i += LATEST_BATCH_MAX)
      void send(new Map(all.slice(i, i + LATEST_BATCH_MAX)));
  }

  return function read(actionId: number): Promise<ActionProgress | null> {
    const held = inFlight.get(actionId);
    if (held) return held;
    const promise = new Promise<ActionProgress | null>((resolve, reject) => {
      queued.set(actionId, { resolve, reject });
    });
    inFlight.set(actionId, promise);
    timer ??= setTimeout(flush, delayMs);
    return promise;
  };
}

export interface ProgressState {
  progress: Record<number, ActionProgress[]>;
  latestProgress: Record<number, ActionProgress | null>;
  loading: Record<number, boolean>;
  subtaskProgress: Record<number, SubtaskProgress[]>;
  fetchProgress(actionId: number): Promise<ActionProgress[]>;
  fetchLatestProgress(actionId: number): Promise<ActionProgress | null>;
  createProgress(actionId: number, input: CreateProgressInput): Promise<ActionProgress>;
  updateProgress(actionId: number, id: number, input: UpdateProgressInput): Promise<ActionProgress>;
  deleteProgress(actionId: number, id: number): Promise<void>;
  uploadImage(
    actionId: number,
    progressId: number,
    imageData: ImageData,
    originalName: string | null,
  ): Promise<ProgressImage>;
  getImagePath(fileName: string): Promise<string>;
  fetchSubtaskProgress(parentId: number): Promise<SubtaskProgress[]>;
}

// By occurred_at descending as text; entries of the same date keep their order.
const byOccurredDesc = (list: ActionProgress[]) =>
  list.slice().sort((a, b) => (a.occurred_at < b.occurred_at ? 1 : a.occurred_at > b.occurred_at ? -1 : 0));

const initialState = {
  progress: {} as Record<number, ActionProgress[]>,
  latestProgress: {} as Record<number, ActionProgress | null>,
  loading: {} as Record<number, boolean>,
  subtaskProgress: {} as Record<number, SubtaskProgress[]>,
};

export const useProgressStore = create<ProgressState>()((set) => {
  const readLatest = latestReader((entries) =>
    set((s) => ({ latestProgress: withEntries(s.latestProgress, entries) })),
  );
  return {
    ...initialState,

    fetchProgress: (actionId) => loadPerAction(set, "progress", actionId, () => ipc.listProgress(actionId)),

    fetchLatestProgress: (actionId) => readLatest(actionId),

    // The new entry takes its place by date at once, first among the entries of its date, as
    // the backend lists them.
    async createProgress(actionId, input) {
      const entry = await ipc.createProgress(actionId, input);
      set((s) => {
        const list = byOccurredDesc([entry, ...(s.progress[actionId] ?? [])]);
        return {
          progress: withEntry(s.progress, actionId, list),
          latestProgress: withEntry(s.latestProgress, actionId, list[0] ?? null),
        };
      });
      return entry;
    },

    async updateProgress(actionId, id, input) {
      const entry = await ipc.updateProgress(id, input);
      set((s) => {
        const list = byOccurredDesc(replaceById(s.progress[actionId] ?? [], entry));
        return {
          progress: withEntry(s.progress, actionId, list),
          latestProgress: withEntry(s.latestProgress, actionId, list[0] ?? null),
        };
      });
      return entry;
    },

    async deleteProgress(actionId, id) {
      await ipc.deleteProgress(id);
      set((s) => {
        const list = removeById(s.progress[actionId] ?? [], id);
        return {
          progress: withEntry(s.progress, actionId, list),
          latestProgress: withEntry(s.latestProgress, actionId, list[0] ?? null),
        };
      });
    },

    async uploadImage(actionId, progressId, imageData, originalName) {
      const image = await ipc.uploadProgressImage(progressId, imageData, originalName);
      set((s) => ({
        progress: withEntry(
          s.progress,
          actionId,
          (s.progress[actionId] ?? []).map((p) =>
            p.id === progressId ? { ...p, images: [...p.images, image] } : p,
          ),
        ),
      }));
      return image;
    },

    getImagePath: (fileName) => ipc.getImagePath(fileName),

    async fetchSubtaskProgress(parentId) {
      const list = await ipc.listSubtaskProgress(parentId);
      set((s) => ({ subtaskProgress: withEntry(s.subtaskProgress, parentId, list) }));
      return list;
    },
  };
});

export function resetProgressStore(): void {
  useProgressStore.setState({ ...initialState });
}

export const selectProgressOf =
  (actionId: number) =>
  (s: Pick<ProgressState, "progress">): readonly ActionProgress[] =>
    s.progress[actionId] ?? EMPTY_LIST;
export const selectProgressLoadingOf = (actionId: number) => (s: Pick<ProgressState, "loading">) =>
  s.loading[actionId] ?? false;
export const selectSubtaskProgressOf =
  (parentId: number) =>
  (s: Pick<ProgressState, "subtaskProgress">): readonly SubtaskProgress[] =>
    s.subtaskProgress[parentId] ?? EMPTY_LIST;
