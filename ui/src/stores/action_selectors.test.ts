import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  selectActionById,
  selectActionableWithSubtasks,
  selectBlockedCount,
  selectDoneActions,
  selectInboxActions,
  selectReadyOrDoingActions,
  selectSubtasksOf,
  selectTodayFocusActions,
  selectWaitingDueToday,
  selectWaitingLater,
  selectWaitingOverdue,
  selectWaitingPersonCount,
} from "./action_selectors";
import type { Action } from "@/ipc";
import { action } from "./fake_records";

const ids = (list: readonly { id: number }[]) => list.map((a) => a.id);
const state = (actions = [action({ id: 0 })], subtasks = {}) => ({ actions, subtasks });

// 2025-01-15 is the UTC date; locally (east of UTC) it is already the 16th.
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2025-01-15T20:00:00Z"));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("waiting actions by due date (UTC today)", () => {
  const s = state([
    action({ id: 1, status: "waiting", due_date: "2025-01-15" }),
    action({ id: 2, status: "waiting", due_date: "2025-01-14" }),
    action({ id: 3, status: "waiting", due_date: "2025-01-16" }),
    action({ id: 4, status: "waiting", due_date: null }),
    action({ id: 5, status: "waiting", due_date: "" }),
    action({ id: 6, status: "ready", due_date: "2025-01-14" }),
  ]);
  it.each([
    { name: "due today", select: selectWaitingDueToday, expected: [1] },
    { name: "overdue", select: selectWaitingOverdue, expected: [2] },
    { name: "later or undated", select: selectWaitingLater, expected: [3, 4, 5] },
  ])("$name", ({ select, expected }) => {
    expect(ids(select("2025-01-15")(s))).toEqual(expected);
  });

  it("follows the day it is given, with the same list", () => {
    expect(ids(selectWaitingDueToday("2025-01-16")(s))).toEqual([3]);
    expect(ids(selectWaitingOverdue("2025-01-16")(s))).toEqual([1, 2]);
  });
});

describe("the sidebar's counts", () => {
  it("counts inbox actions without a project, blocked actions and distinct awaited persons", () => {
    const s = state(
      [
        action({ id: 1, status: "inbox" }),
        action({ id: 2, status: "inbox", project_id: 4 }),
        action({ id: 3, status: "blocked" }),
        action({ id: 4, status: "waiting", waiting_for_person_id: 7 }),
        action({ id: 5, status: "waiting", waiting_for_person_id: 7 }),
        action({ id: 6, status: "waiting" }),
        action({ id: 7, status: "ready", waiting_for_person_id: 8 }),
      ],
      { 1: [action({ id: 10, parent_id: 1, status: "waiting", waiting_for_person_id: 9 })] },
    );
    expect(ids(selectInboxActions(s))).toEqual([1]);
    expect(selectBlockedCount(s)).toBe(1);
    expect(selectWaitingPersonCount(s)).toBe(1);
  });

  it("answers the same list while the actions are unchanged", () => {
    const s = state([action({ id: 1, status: "inbox" })]);
    expect(selectInboxActions(s)).toBe(selectInboxActions({ ...s }));
    expect(selectInboxActions(s)).not.toBe(selectInboxActions(state([action({ id: 1, status: "inbox" })])));
  });
});

describe("lists with subtasks", () => {
  it("pairs each ready, doing or waiting action with its open subtasks", () => {
    const s = state(
      [
        action({ id: 1, status: "ready" }),
        action({ id: 2, status: "inbox" }),
        action({ id: 3, status: "waiting" }),
      ],
      {
        1: [action({ id: 10, parent_id: 1 }), action({ id: 11, parent_id: 1, status: "done" })],
        2: [action({ id: 20, parent_id: 2 })],
      },
    );
    expect(selectActionableWithSubtasks(s).map((p) => [p.action.id, ids(p.subtasks)])).toEqual([
      [1, [10]],
      [3, []],
    ]);
  });

  it("lists today's focus actions, then today's focus subtasks by ascending parent", () => {
    const today = { focus_slot: "mit1" as const, focus_date: "2025-01-15" };
    const s = state(
      [
        action({ id: 1, ...today }),
        action({ id: 2, focus_slot: "mit2", focus_date: "2025-01-16" }),
        action({ id: 3, focus_date: "2025-01-15" }),
      ],
      { 9: [action({ id: 90, parent_id: 9, ...today })], 4: [action({ id: 40, parent_id: 4, ...today })] },
    );
    expect(ids(selectTodayFocusActions("2025-01-15")(s))).toEqual([1, 40, 90]);
    expect(ids(selectTodayFocusActions("2025-01-16")(s))).toEqual([2]);
  });

  it("sorts done actions by completed_at, newest first, undated last", () => {
    const s = state([
      action({ id: 1, status: "done", completed_at: "2025-01-10 08:00:00" }),
      action({ id: 2, status: "done", completed_at: null }),
      action({ id: 3, status: "done", completed_at: "2025-01-12 08:00:00" }),
      action({ id: 4, status: "dropped", completed_at: "2025-01-13 08:00:00" }),
    ]);
    expect(ids(selectDoneActions(s))).toEqual([3, 1, 2]);
  });

  it("answers one shared empty list for a parent without subtasks", () => {
    expect(selectSubtasksOf(5)(state())).toBe(selectSubtasksOf(6)(state()));
  });
});

describe("a derived list keeps its identity while its members stay the same", () => {
  const ready = action({ id: 1, status: "ready" });
  const inbox = action({ id: 2, status: "inbox", project_id: null });
  const done = action({ id: 3, status: "done", completed_at: "2025-01-15 10:00:00" });
  const before = state([ready, inbox, done]);
  // The backend's answer for the done action: the same status, another time.
  const answered = state([ready, inbox, { ...done, completed_at: "2025-01-15 10:00:01" }]);
  const markedDone = state([{ ...ready, status: "done" }, inbox, done]);
  it.each([
    { name: "the inbox", select: selectInboxActions },
    { name: "today's focus", select: selectTodayFocusActions("2025-01-15") },
    { name: "the waiting due today", select: selectWaitingDueToday("2025-01-15") },
  ])("$name: the same list after a change to an action outside it", ({ select }) => {
    const first = select(before);
    expect(select(answered)).toBe(first);
    expect(select(markedDone)).toBe(first);
  });
  it("Today's rows: the same list after the answer to a row marked done", () => {
    const shown = selectReadyOrDoingActions(markedDone);
    expect(ids(shown)).toEqual([]);
    const confirmed = state([{ ...ready, status: "done", completed_at: "2025-01-15 10:00:02" }, inbox, done]);
    expect(selectReadyOrDoingActions(confirmed)).toBe(shown);
  });
  it("a list a change reaches is a new one, with the change", () => {
    const first = selectDoneActions(before);
    const next = selectDoneActions(answered);
    expect(next).not.toBe(first);
    expect(next[0]?.completed_at).toBe("2025-01-15 10:00:01");
    expect(ids(selectDoneActions(markedDone))).toEqual([3, 1]);
  });
});

describe("an action by its id", () => {
  it.each([
    {
      name: "a record replaced in its place",
      next: (list: Action[]) => list.map((a) => (a.id === 2 ? { ...a, title: "changed" } : a)),
    },
    { name: "a record removed", next: (list: Action[]) => list.filter((a) => a.id !== 1) },
    { name: "a record added", next: (list: Action[]) => [...list, action({ id: 99, title: "added" })] },
    { name: "the list in another order", next: (list: Action[]) => [...list].reverse() },
    {
      name: "every record replaced",
      next: (list: Action[]) => list.map((a) => ({ ...a, title: `${a.id}'` })),
    },
  ])("$name: each id answers the record of the list asked for, then of the one before", ({ next }) => {
    const first = Array.from({ length: 20 }, (_, i) => action({ id: i + 1, title: `t${i + 1}` }));
    const second = next(first);
    for (const list of [first, second, first, second]) {
      const s = state(list);
      for (const a of list) expect(selectActionById(a.id)(s)).toBe(a);
      for (const a of [...first, ...second])
        if (!list.some((b) => b.id === a.id)) expect(selectActionById(a.id)(s)).toBeUndefined();
    }
  });
});
