// The top-level actions of every status, the subtasks by parent and their counts.
// Every confirmed change replaces the whole record by the one the backend returned.
import { create } from "zustand";
import * as ipc from "@/ipc";
import {
  AnalyticsEvent,
  INBOX_PROJECT_ID,
  recordAnalyticsEvent,
  type Action,
  type ActionStatus,
  type ChangeStatusInput,
  type CreateActionInput,
  type SetFocusSlotInput,
  type UpdateActionInput,
} from "@/ipc";
import { afterNextPaint } from "@/lib/after_paint";
import { todayUtc } from "@/lib/dates";
import { computeReorder } from "@/lib/sort_order";
import { findHeldAction } from "./action_selectors";
import {
  entryBatcher,
  errorText,
  loadList,
  removeById,
  replaceById,
  withEntries,
  withEntry,
  withoutEntry,
} from "./records";

// The seeded Inbox project is never listed by the page: an action that has it is held as an
// action without a project, so that it shows where those do.
const held = (a: Action): Action => (a.project_id === INBOX_PROJECT_ID ? { ...a, project_id: null } : a);
const heldAll = (list: Action[]) => list.map(held);

export interface SubtaskCount {
  total: number;
  done: number;
}

export interface ActionState {
  actions: Action[];
  loading: boolean;
  error: string | null;
  // Whether a list was read since the page started: until then an empty list says nothing.
  loaded: boolean;
  subtasks: Record<number, Action[]>;
  subtaskCounts: Record<number, SubtaskCount>;

  fetchActions(): Promise<void>;
  createAction(input: CreateActionInput): Promise<Action>;
  updateAction(id: number, input: UpdateActionInput): Promise<Action>;
  changeStatus(id: number, input: ChangeStatusInput): Promise<Action>;
  deleteAction(id: number): Promise<void>;
  setFocusSlot(id: number, input: SetFocusSlotInput): Promise<Action>;
  clearFocusSlot(id: number): Promise<Action>;
  swapFocusSlots(idA: number, idB: number): Promise<void>;
  reorderActions(activeId: number, overId: number): Promise<void>;
  carryOverFocusActions(today: string): Promise<Action[]>;
  fetchAllSubtasks(): Promise<void>;
  fetchSubtasks(parentId: number): Promise<Action[]>;
  fetchSubtaskCount(parentId: number): Promise<SubtaskCount>;
  createSubtask(parentId: number, input: CreateActionInput): Promise<Action>;
  reorderSubtasks(parentId: number, activeId: number, overId: number): Promise<void>;
}

const initialState = {
  actions: [] as Action[],
  loading: false,
  error: null as string | null,
  loaded: false,
  subtasks: {} as Record<number, Action[]>,
  subtaskCounts: {} as Record<number, SubtaskCount>,
};

// Applies `fn` to every subtask list, keeping the identity of lists it leaves unchanged.
function mapSubtaskLists(
  subtasks: Record<number, Action[]>,
  fn: (list: Action[]) => Action[],
): Record<number, Action[]> {
  let changed = false;
  const next: Record<number, Action[]> = {};
  for (const [key, list] of Object.entries(subtasks)) {
    const mapped = fn(list);
    if (mapped !== list) changed = true;
    next[Number(key)] = mapped;
  }
  return changed ? next : subtasks;
}

// The state with `changed` in place of the action of its id; a subtask also in its parent's list,
// if that is held.
function withChanged(s: ActionState, changed: Action): Partial<ActionState> {
  const actions = replaceById(s.actions, changed);
  const parentId = changed.parent_id;
  const siblings = parentId === null ? undefined : s.subtasks[parentId];
  if (parentId === null || !siblings?.some((a) => a.id === changed.id)) return { actions };
  const list = replaceById(siblings, changed);
  return {
    actions,
    subtasks: withEntry(s.subtasks, parentId, list),
    subtaskCounts: withEntry(s.subtaskCounts, parentId, countOf(list)),
  };
}

// Now as the backend writes its times: UTC, "YYYY-MM-DD HH:MM:SS".
const backendNow = () => new Date().toISOString().slice(0, 19).replace("T", " ");

function countOf(list: readonly Action[]): SubtaskCount {
  return { total: list.length, done: list.filter((a) => a.status === "done").length };
}

// At the 32-bit cap the backend renumbers a list before it adds a row to it, and the new row then
// has a smaller number than rows held from before: those numbers are stale.
const renumberedBefore = (list: readonly Action[] | undefined, created: Action) =>
  list?.some((a) => a.sort_order > created.sort_order) ?? false;

function groupByParent(list: readonly Action[]): Record<number, Action[]> {
  const groups: Record<number, Action[]> = {};
  for (const a of list) if (a.parent_id !== null) (groups[a.parent_id] ??= []).push(a);
  return groups;
}

// The number of the newest read of the action list.
let listReads = 0;

export const useActionStore = create<ActionState>()((set, get) => {
  const putCount = entryBatcher<SubtaskCount>((entries) =>
    set((s) => ({ subtaskCounts: withEntries(s.subtaskCounts, entries) })),
  );
  return {
    ...initialState,

    // The subtasks are asked for once the pages have drawn the actions: their answer (two per
    // action in a long-used database) would otherwise be read before the first rows are drawn.
    // Only the newest read's answer is shown, so a read that began before a change cannot put
    // the old rows back after it.
    async fetchActions() {
      const read = ++listReads;
      const shown = await loadList(
        set,
        "actions",
        async () => heldAll(await ipc.listActions(null)),
        () => read === listReads,
      );
      if (!shown) return;
      set({ loaded: true });
      afterNextPaint(500)
        .then(() => get().fetchAllSubtasks())
        .catch((e) => console.error("Failed to load subtasks:", e));
    },

    async createAction(input) {
      const action = held(await ipc.createAction(input));
      const stale = action.parent_id === null && renumberedBefore(get().actions, action);
      set((s) => ({ actions: [...s.actions, action] }));
      recordAnalyticsEvent(AnalyticsEvent.ACTION_CREATED);
      if (stale)
        await ipc
          .listActions(null)
          .then((list) => set({ actions: heldAll(list) }))
          .catch((e) => console.error("Failed to read the renumbered actions:", e));
      return action;
    },

    async updateAction(id, input) {
      const action = held(await ipc.updateAction(id, input));
      set((s) => {
        const parent = Object.entries(s.subtasks).find(([, list]) => list.some((a) => a.id === id));
        return {
          actions: replaceById(s.actions, action),
          subtasks: parent
            ? withEntry(s.subtasks, Number(parent[0]), replaceById(parent[1], action))
            : s.subtasks,
        };
      });
      return action;
    },

    // A plain status change shows at once: the row moves to its new list in the next frame, and
    // the backend's answer then replaces the guess (or, should it fail, the action is put back).
    async changeStatus(id, input) {
      const shown = findHeldAction(get(), id);
      // A blocker counts as resolved for top-level actions only.
      const before: ActionStatus | undefined = get().actions.find((a) => a.id === id)?.status;
      const plain = Object.keys(input).every((k) => k === "status");
      const guess =
        shown && plain && shown.status !== input.status
          ? {
              ...shown,
              status: input.status,
              completed_at:
                input.status === "done" ? backendNow() : shown.status === "done" ? null : shown.completed_at,
            }
          : null;
      if (guess) set((s) => withChanged(s, guess));
      // The answer (the same change, with the backend's times) waits for the guess to be
      // painted: drawing the lists again for it first would hold back the frame the user waits for.
      const painted = guess ? afterNextPaint() : null;
      let action: Action;
      try {
        // The inbox holds the actions without a project: a top-level action sent back there
        // leaves its project in the same write, so a failure leaves it wholly where it was.
        action = held(
          await (input.status === "inbox" ? ipc.returnActionToInbox(id) : ipc.changeActionStatus(id, input)),
        );
      } catch (e) {
        if (guess && shown) set((s) => (findHeldAction(s, id) === guess ? withChanged(s, shown) : {}));
        throw e;
      }
      if (painted) await painted;
      if (input.status === "done") recordAnalyticsEvent(AnalyticsEvent.ACTION_COMPLETED);
      else if (input.status === "dropped") recordAnalyticsEvent(AnalyticsEvent.ACTION_DROPPED);
      if (before === "blocked" && input.status !== "blocked")
        recordAnalyticsEvent(AnalyticsEvent.BLOCKER_RESOLVED);
      set((s) => withChanged(s, action));
      return action;
    },

    async deleteAction(id) {
      const held = findHeldAction(get(), id);
      await ipc.deleteAction(id);
      set((s) => {
        let subtasks = s.subtasks;
        let subtaskCounts = s.subtaskCounts;
        const parentId = held?.parent_id ?? null;
        if (parentId !== null) {
          if (subtasks[parentId])
            subtasks = withEntry(subtasks, parentId, removeById(subtasks[parentId], id));
          const count = subtaskCounts[parentId];
          if (count)
            subtaskCounts = withEntry(subtaskCounts, parentId, {
              total: Math.max(0, count.total - 1),
              done: Math.max(0, count.done - (held?.status === "done" ? 1 : 0)),
            });
        }
        // Its own subtasks went with it.
        subtasks = withoutEntry(subtasks, id);
        subtaskCounts = withoutEntry(subtaskCounts, id);
        return { actions: removeById(s.actions, id), subtasks, subtaskCounts };
      });
    },

    async setFocusSlot(id, input) {
      const action = held(await ipc.setFocusSlot(id, input));
      // The slot holds one action per date: whoever held it on that date loses it.
      const apply = (list: Action[]) => {
        let changed = false;
        const next = list.map((a) => {
          if (a.id === id) {
            changed = true;
            return action;
          }
          if (a.focus_slot === input.slot && a.focus_date === input.date) {
            changed = true;
            return { ...a, focus_slot: null, focus_date: null };
          }
          return a;
        });
        return changed ? next : list;
      };
      set((s) => ({ actions: apply(s.actions), subtasks: mapSubtaskLists(s.subtasks, apply) }));
      return action;
    },

    async clearFocusSlot(id) {
      const action = held(await ipc.clearFocusSlot(id));
      set((s) => ({
        actions: replaceById(s.actions, action),
        subtasks: mapSubtaskLists(s.subtasks, (list) => replaceById(list, action)),
      }));
      return action;
    },

    async swapFocusSlots(idA, idB) {
      const a = get().actions.find((x) => x.id === idA);
      const b = get().actions.find((x) => x.id === idB);
      if (!a || !b || a.focus_slot === null || b.focus_slot === null) return;
      const slotA = a.focus_slot;
      const slotB = b.focus_slot;
      const date = a.focus_date ?? todayUtc();
      await ipc.setFocusSlot(idA, { slot: slotB, date });
      try {
        await ipc.setFocusSlot(idB, { slot: slotA, date });
      } catch (e) {
        // The first move is stored (A in B's old slot, B in none): show what the database holds.
        await get().fetchActions();
        throw e;
      }
      set((s) => ({
        actions: s.actions.map((x) =>
          x.id === idA ? { ...x, focus_slot: slotB } : x.id === idB ? { ...x, focus_slot: slotA } : x,
        ),
      }));
    },

    async reorderActions(activeId, overId) {
      const snapshot = get().actions;
      const move = computeReorder(snapshot, activeId, overId);
      if (!move) return;
      set({ actions: move.list });
      try {
        await ipc.reorderActions(move.items);
      } catch (e) {
        set({ actions: snapshot, error: errorText(e) });
        console.error("Failed to reorder actions:", e);
      }
    },

    async carryOverFocusActions(today) {
      const result = heldAll(await ipc.carryOverFocusActions(today));
      if (result.length > 0) {
        const byId = new Map(result.map((a) => [a.id, a]));
        const apply = (list: Action[]) =>
          list.some((a) => byId.has(a.id)) ? list.map((a) => byId.get(a.id) ?? a) : list;
        set((s) => ({ actions: apply(s.actions), subtasks: mapSubtaskLists(s.subtasks, apply) }));
        // A read of the list under way (the first load of the day) may have begun before the
        // carry-over and would show the old days: read the list again.
        if (get().loading) await get().fetchActions();
      }
      return result;
    },

    async fetchAllSubtasks() {
      const all = heldAll(await ipc.listAllSubtasks());
      const subtasks = groupByParent(all);
      // The lists give every action's subtask counts, so the rows drawn later need not ask.
      set((s) => {
        const counts: Record<number, SubtaskCount> = { ...s.subtaskCounts };
        for (const a of s.actions) if (a.parent_id === null) counts[a.id] = countOf(subtasks[a.id] ?? []);
        return { subtasks, subtaskCounts: counts };
      });
    },

    async fetchSubtasks(parentId) {
      const list = heldAll(await ipc.listSubtasks(parentId));
      set((s) => ({ subtasks: withEntry(s.subtasks, parentId, list) }));
      return list;
    },

    async fetchSubtaskCount(parentId) {
      const [total, done] = await ipc.countSubtasks(parentId);
      const count = { total, done };
      await putCount(parentId, count);
      return count;
    },

    async createSubtask(parentId, input) {
      const action = held(await ipc.createAction({ ...input, parent_id: parentId }));
      const stale = renumberedBefore(get().subtasks[parentId], action);
      set((s) => {
        const count = s.subtaskCounts[parentId];
        return {
          subtasks: withEntry(s.subtasks, parentId, [...(s.subtasks[parentId] ?? []), action]),
          subtaskCounts: withEntry(s.subtaskCounts, parentId, {
            total: (count?.total ?? 0) + 1,
            done: count?.done ?? 0,
          }),
        };
      });
      if (stale)
        await get()
          .fetchSubtasks(parentId)
          .catch((e) => console.error("Failed to read the renumbered subtasks:", e));
      return action;
    },

    async reorderSubtasks(parentId, activeId, overId) {
      const snapshot = get().subtasks[parentId] ?? [];
      const move = computeReorder(snapshot, activeId, overId);
      if (!move) return;
      set((s) => ({ subtasks: withEntry(s.subtasks, parentId, move.list) }));
      try {
        await ipc.reorderActions(move.items);
      } catch (e) {
        set((s) => ({ subtasks: withEntry(s.subtasks, parentId, snapshot), error: errorText(e) }));
        console.error("Failed to reorder subtasks:", e);
      }
    },
  };
});

// Back to the empty store of a fresh page (tests).
// The actions have not been read and the last try failed: lists show that, not an empty list.
export const selectActionsUnread = (s: Pick<ActionState, "loaded" | "error">): string | null =>
  s.loaded ? null : s.error;

export function resetActionStore(): void {
  useActionStore.setState({ ...initialState });
}
