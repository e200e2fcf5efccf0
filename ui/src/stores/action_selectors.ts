// Derived lists of ActionStore. Each is a pure function of one state snapshot, memoised on the
// parts it reads, so `useActionStore(selectX)` re-renders only when those parts change. They
// look at the top-level actions only, apart from the subtask parts named.
import type { Action } from "@/ipc";
import type { ActionState } from "./action_store";
import { memoFilter, memoLast, memoList, replacedIn } from "./memo";
import { EMPTY_LIST } from "./records";

type S = Pick<ActionState, "actions" | "subtasks">;

const isOpen = (a: Action) => a.status !== "done" && a.status !== "dropped";

const filtered = (test: (a: Action) => boolean) => {
  const run = memoFilter(test);
  return (s: S) => run(s.actions);
};

export const selectInboxActions = filtered((a) => a.status === "inbox" && a.project_id === null);
export const selectReadyOrDoingActions = filtered((a) => a.status === "ready" || a.status === "doing");
export const selectBlockedActions = filtered((a) => a.status === "blocked");
export const selectBlockedCount = (s: S) => selectBlockedActions(s).length;
export const selectWaitingActions = filtered((a) => a.status === "waiting");

// Waiting actions split by their due date against today's UTC date (dates compare as text).
// Today is given by the caller, from the day store, so that a screen left open turns to the
// next day with it.
const waitingBy = (test: (due: string | null, today: string) => boolean) => {
  const run = memoList((waiting: Action[], today: string) => waiting.filter((a) => test(a.due_date, today)));
  return (today: string) => (s: S) => run(selectWaitingActions(s), today);
};
export const selectWaitingDueToday = waitingBy((due, today) => due === today);
export const selectWaitingOverdue = waitingBy((due, today) => !!due && due < today);
export const selectWaitingLater = waitingBy((due, today) => !due || due > today);

// The people being waited for: distinct persons named by the waiting actions.
export const selectWaitingPersonCount = (s: S) =>
  new Set(
    selectWaitingActions(s).flatMap((a) =>
      a.waiting_for_person_id === null ? [] : [a.waiting_for_person_id],
    ),
  ).size;

export interface ActionWithSubtasks {
  action: Action;
  subtasks: Action[];
}

const actionable = memoLast((actions: Action[], subtasks: Record<number, Action[]>): ActionWithSubtasks[] =>
  actions
    .filter((a) => a.status === "ready" || a.status === "doing" || a.status === "waiting")
    .map((action) => ({ action, subtasks: (subtasks[action.id] ?? []).filter(isOpen) })),
);
export const selectActionableWithSubtasks = (s: S) => actionable(s.actions, s.subtasks);

const inFocusOn = (today: string) => (a: Action) => a.focus_slot !== null && a.focus_date === today;
// The subtasks' part on its own: a change of the top-level actions (a row marked done) leaves it
// as it was, and the subtasks of a long-used database far outnumber the focus slots.
const subtasksInFocus = memoList((subtasks: Record<number, Action[]>, today: string) => {
  const parents = Object.keys(subtasks)
    .map(Number)
    .sort((a, b) => a - b);
  return parents.flatMap((p) => subtasks[p].filter(inFocusOn(today)));
});
// The top-level actions in today's slots, kept up to date as the other filters are (for the
// day it was made for).
const topInFocus = memoLast((today: string) => memoFilter(inFocusOn(today)));
const todayFocus = memoList((actions: Action[], subtasks: Record<number, Action[]>, today: string) => [
  ...topInFocus(today)(actions),
  ...subtasksInFocus(subtasks, today),
]);
export const selectTodayFocusActions = (today: string) => (s: S) => todayFocus(s.actions, s.subtasks, today);

const done = memoList((actions: Action[]) =>
  actions
    .filter((a) => a.status === "done")
    .sort((a, b) => {
      const ca = a.completed_at ?? "";
      const cb = b.completed_at ?? "";
      return ca < cb ? 1 : ca > cb ? -1 : 0;
    }),
);
export const selectDoneActions = (s: S) => done(s.actions);

// The top-level actions by id, for the last list of actions asked for. A list that differs from
// the last only in a few records, each replaced in its place (a confirmed change), updates the
// map, which only this function holds; any other list builds it anew.
let indexed: { actions: readonly Action[]; map: Map<number, Action> } | null = null;

function byId(actions: readonly Action[]): Map<number, Action> {
  if (indexed?.actions === actions) return indexed.map;
  const replaced = indexed && replacedIn(indexed.actions, actions);
  if (indexed && replaced) {
    for (const { after } of replaced) indexed.map.set(after.id, after);
    indexed = { actions, map: indexed.map };
  } else indexed = { actions, map: new Map(actions.map((a) => [a.id, a])) };
  return indexed.map;
}
export const selectActionById = (id: number) => (s: S) => byId(s.actions).get(id);

// The held copy of an action: in the list of top-level actions, or in its parent's list of
// subtasks.
export function findHeldAction(
  s: Pick<ActionState, "actions" | "subtasks">,
  id: number | null,
): Action | undefined {
  if (id === null) return undefined;
  const top = s.actions.find((a) => a.id === id);
  if (top) return top;
  for (const list of Object.values(s.subtasks)) {
    const sub = list.find((a) => a.id === id);
    if (sub) return sub;
  }
  return undefined;
}

export const selectSubtasksOf =
  (parentId: number) =>
  (s: S): readonly Action[] =>
    s.subtasks[parentId] ?? EMPTY_LIST;
