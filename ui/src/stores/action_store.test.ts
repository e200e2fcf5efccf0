import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Action } from "@/ipc";
import { FakeShell } from "@/ipc/fake_shell";
import { resetActionStore, selectActionsUnread, useActionStore } from "./action_store";
import { action } from "./fake_records";

let fake: FakeShell;
const store = () => useActionStore.getState();
const tick = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetActionStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

const hold = (actions: Action[], subtasks: Record<number, Action[]> = {}) =>
  useActionStore.setState({ actions, subtasks });

describe("fetchActions", () => {
  it("loads the top-level actions, then every subtask grouped by parent", async () => {
    fake
      .on("list_actions", () => [action({ id: 1 }), action({ id: 2 })])
      .on("list_all_subtasks", () => [
        action({ id: 10, parent_id: 1 }),
        action({ id: 11, parent_id: 1 }),
        action({ id: 12, parent_id: 2 }),
      ]);
    const pending = store().fetchActions();
    expect(store().loading).toBe(true);
    await pending;
    await tick();
    expect(fake.argsOf("list_actions")).toEqual([{ filter: null }]);
    expect(store().actions.map((a) => a.id)).toEqual([1, 2]);
    expect(store().loading).toBe(false);
    expect(Object.keys(store().subtasks)).toEqual(["1", "2"]);
    expect(store().subtasks[1].map((a) => a.id)).toEqual([10, 11]);
  });

  it("counts every action's subtasks from the loaded lists, so that no row asks for its count", async () => {
    fake
      .on("list_actions", () => [action({ id: 1 }), action({ id: 2 }), action({ id: 3 })])
      .on("list_all_subtasks", () => [
        action({ id: 10, parent_id: 1, status: "done" }),
        action({ id: 11, parent_id: 1 }),
        action({ id: 12, parent_id: 2, status: "dropped" }),
      ]);
    await store().fetchActions();
    await vi.waitFor(() => expect(store().subtasks[1]).toBeDefined());
    expect(store().subtaskCounts).toEqual({
      1: { total: 2, done: 1 },
      2: { total: 1, done: 0 },
      3: { total: 0, done: 0 },
    });
  });

  it("keeps the error text and the old list when the load fails", async () => {
    hold([action({ id: 1 })]);
    fake.on("list_actions", () => {
      throw "Database error: disk I/O error";
    });
    await expect(store().fetchActions()).resolves.toBeUndefined();
    expect(store()).toMatchObject({ loading: false, error: "Database error: disk I/O error" });
    expect(store().actions.map((a) => a.id)).toEqual([1]);
    expect(fake.argsOf("list_all_subtasks")).toEqual([]);
  });

  it("reports the list unread until a load succeeds; a later failure keeps the held list shown", async () => {
    const failing = () => {
      throw "Database error: disk I/O error";
    };
    fake.on("list_actions", failing);
    await store().fetchActions();
    expect(selectActionsUnread(store())).toBe("Database error: disk I/O error");
    fake.on("list_actions", () => [action({ id: 1 })]).on("list_all_subtasks", () => []);
    await store().fetchActions();
    expect(selectActionsUnread(store())).toBeNull();
    fake.on("list_actions", failing);
    await store().fetchActions();
    expect(store().error).toBe("Database error: disk I/O error");
    expect(selectActionsUnread(store())).toBeNull();
  });

  it("asks for the subtasks only once the actions have been drawn", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    fake
      .on("list_actions", () => [action({ id: 1 })])
      .on("list_all_subtasks", () => [action({ id: 10, parent_id: 1 })]);
    await store().fetchActions();
    await tick();
    expect(store().actions.map((a) => a.id)).toEqual([1]);
    expect(fake.argsOf("list_all_subtasks")).toEqual([]);
    for (const cb of frames.splice(0)) cb(0);
    await vi.waitFor(() => expect(store().subtasks[1]?.map((a) => a.id)).toEqual([10]));
    vi.unstubAllGlobals();
  });

  it("keeps the previous subtasks when their load fails", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    hold([], { 1: [action({ id: 10, parent_id: 1 })] });
    fake
      .on("list_actions", () => [])
      .on("list_all_subtasks", () => {
        throw "boom";
      });
    await store().fetchActions();
    await tick();
    expect(store().subtasks[1].map((a) => a.id)).toEqual([10]);
    expect(errors).toHaveBeenCalledWith("Failed to load subtasks:", "boom");
  });
});

describe("the seeded Inbox project", () => {
  it("is held as no project, in every list and record the store takes in", async () => {
    fake
      .on("list_actions", () => [action({ id: 1, project_id: 1 }), action({ id: 2, project_id: 3 })])
      .on("list_all_subtasks", () => [action({ id: 10, parent_id: 2, project_id: 1 })])
      .on("update_action", () => action({ id: 2, project_id: 1 }))
      .on("create_action", () => action({ id: 3, project_id: 1 }));
    await store().fetchActions();
    await store().fetchAllSubtasks();
    expect(store().actions.map((a) => a.project_id)).toEqual([null, 3]);
    expect(store().subtasks[2][0].project_id).toBeNull();
    expect((await store().updateAction(2, { title: "t" })).project_id).toBeNull();
    expect((await store().createAction({ title: "t" })).project_id).toBeNull();
    expect(store().actions.map((a) => a.project_id)).toEqual([null, null, null]);
  });
});

describe("createAction and createSubtask", () => {
  it("appends a created top-level action and counts it once", async () => {
    hold([action({ id: 1 })]);
    fake.on("create_action", ({ input }) => action({ id: 2, title: (input as { title: string }).title }));
    const created = await store().createAction({ title: "写周报" });
    expect(created.title).toBe("写周报");
    expect(store().actions.map((a) => a.id)).toEqual([1, 2]);
    expect(fake.analytics()).toEqual([["action_created"]]);
  });

  it("reads a list again that the backend renumbered at the order cap", async () => {
    hold([action({ id: 1, sort_order: 2147483647 }), action({ id: 2, sort_order: 2147483000 })], {
      1: [action({ id: 10, parent_id: 1, sort_order: 2147483647 })],
    });
    fake
      .on("create_action", ({ input }) =>
        (input as { parent_id?: number }).parent_id === 1
          ? action({ id: 11, parent_id: 1, sort_order: 1000 })
          : action({ id: 3, sort_order: 2000 }),
      )
      .on("list_actions", () => [
        action({ id: 2, sort_order: 0 }),
        action({ id: 1, sort_order: 1000 }),
        action({ id: 3, sort_order: 2000 }),
      ])
      .on("list_subtasks", () => [
        action({ id: 10, parent_id: 1, sort_order: 0 }),
        action({ id: 11, parent_id: 1, sort_order: 1000 }),
      ]);
    await store().createAction({ title: "new" });
    expect(store().actions.map((a) => [a.id, a.sort_order])).toEqual([
      [2, 0],
      [1, 1000],
      [3, 2000],
    ]);
    await store().createSubtask(1, { title: "sub" });
    expect(fake.argsOf("list_subtasks")).toEqual([{ parentId: 1 }]);
    expect(store().subtasks[1].map((a) => [a.id, a.sort_order])).toEqual([
      [10, 0],
      [11, 1000],
    ]);
  });

  it("leaves the list unchanged and counts nothing when creation fails", async () => {
    fake.on("create_action", () => {
      throw "Invalid input: title";
    });
    await expect(store().createAction({ title: "" })).rejects.toBe("Invalid input: title");
    expect(store().actions).toEqual([]);
    expect(fake.analytics()).toEqual([]);
  });

  it("creates a subtask under its parent, raises the count and records no event", async () => {
    useActionStore.setState({ subtaskCounts: { 1: { total: 2, done: 1 } } });
    fake.on("create_action", ({ input }) => action({ id: 5, ...(input as Partial<Action>) }));
    await store().createSubtask(1, { title: "子任务" });
    expect(fake.argsOf("create_action")).toEqual([{ input: { title: "子任务", parent_id: 1 } }]);
    expect(store().subtasks[1].map((a) => a.id)).toEqual([5]);
    expect(store().subtaskCounts[1]).toEqual({ total: 3, done: 1 });
    expect(store().actions).toEqual([]);
    expect(fake.analytics()).toEqual([]);
  });
});

describe("updateAction", () => {
  it("replaces the returned record in the top list and in the subtask list holding it", async () => {
    hold([action({ id: 1 })], {
      1: [action({ id: 10, parent_id: 1 })],
      2: [action({ id: 20, parent_id: 2 })],
    });
    const untouched = store().subtasks[2];
    fake.on("update_action", ({ id }) => action({ id: id as number, parent_id: 1, title: "new" }));
    await store().updateAction(10, { title: "new" });
    expect(store().subtasks[1][0].title).toBe("new");
    expect(store().subtasks[2]).toBe(untouched);
  });
});

// Rows are memoised on their action object: a change must hand out a new object for the changed
// action only, or every row of a long list is drawn again.
describe("a change replaces only the changed action's object", () => {
  it.each([
    ["changeStatus", () => store().changeStatus(2, { status: "done" })],
    ["updateAction", () => store().updateAction(2, { title: "new" })],
    ["reorderActions", () => store().reorderActions(2, 4)],
  ] as const)("%s", async (_name, run) => {
    hold([1, 2, 3, 4].map((id) => action({ id, sort_order: id * 1000 })));
    fake
      .on("change_action_status", () => action({ id: 2, sort_order: 2000, status: "done" }))
      .on("update_action", () => action({ id: 2, sort_order: 2000, title: "new" }))
      .on("reorder_actions", () => null);
    const before = store().actions;
    await run();
    const after = store().actions;
    expect(after).not.toBe(before);
    const changed = after.filter((a) => !before.includes(a)).map((a) => a.id);
    expect(changed).toEqual([2]);
  });
});

describe("changeStatus", () => {
  it.each([
    { from: "ready", to: "done", events: [["action_completed"]] },
    { from: "ready", to: "dropped", events: [["action_dropped"]] },
    { from: "blocked", to: "ready", events: [["blocker_resolved"]] },
    { from: "blocked", to: "dropped", events: [["action_dropped"], ["blocker_resolved"]] },
    { from: "blocked", to: "done", events: [["action_completed"], ["blocker_resolved"]] },
    { from: "blocked", to: "blocked", events: [] },
    { from: "inbox", to: "waiting", events: [] },
  ] as const)("from $from to $to records $events", async ({ from, to, events }) => {
    hold([action({ id: 1, status: from })]);
    fake.on("change_action_status", () => action({ id: 1, status: to }));
    await store().changeStatus(1, { status: to });
    expect(fake.analytics()).toEqual(events);
    expect(store().actions[0].status).toBe(to);
  });

  it.each([
    { where: "a top-level action", id: 1, parent: null },
    { where: "a subtask", id: 10, parent: 1 },
  ])(
    "shows a plain change of $where before the answer, and puts it back when refused",
    async ({ id, parent }) => {
      hold([action({ id: 1, status: "ready" })], { 1: [action({ id: 10, parent_id: 1, status: "ready" })] });
      const shownStatus = () => (parent === null ? store().actions[0] : store().subtasks[1][0]).status;
      let refuse!: (reason: string) => void;
      fake.on("change_action_status", () => new Promise((_, no) => (refuse = no)));
      const pending = store().changeStatus(id, { status: "done" });
      expect(shownStatus()).toBe("done");
      if (parent !== null) expect(store().subtaskCounts[1]).toEqual({ total: 1, done: 1 });
      await tick();
      refuse("数据库已锁定");
      await expect(pending).rejects.toBe("数据库已锁定");
      expect(shownStatus()).toBe("ready");
      expect(fake.analytics()).toEqual([]);
    },
  );

  it("puts the answer in place of a guess only once the guess has been painted", async () => {
    hold([action({ id: 1, status: "ready" })]);
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (f: FrameRequestCallback) => frames.push(f));
    try {
      fake.on("change_action_status", () =>
        action({ id: 1, status: "done", completed_at: "2026-12-16 05:00:00" }),
      );
      const pending = store().changeStatus(1, { status: "done" });
      await tick();
      const guess = store().actions[0];
      expect(guess.status).toBe("done");
      expect(guess.completed_at).not.toBe("2026-12-16 05:00:00");
      expect(frames).toHaveLength(1);
      frames[0](0);
      await pending;
      expect(store().actions[0].completed_at).toBe("2026-12-16 05:00:00");
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("waits for the answer when the change carries more than the status", async () => {
    hold([action({ id: 1, status: "ready" })]);
    let answer!: (a: Action) => void;
    fake.on("change_action_status", () => new Promise((yes) => (answer = yes)));
    const pending = store().changeStatus(1, { status: "waiting", waiting_for_person_id: 3 });
    expect(store().actions[0].status).toBe("ready");
    await tick();
    answer(action({ id: 1, status: "waiting", waiting_for_person_id: 3 }));
    await pending;
    expect(store().actions[0]).toMatchObject({ status: "waiting", waiting_for_person_id: 3 });
  });

  it("records no blocker_resolved for a subtask leaving blocked, and recounts its parent", async () => {
    hold([action({ id: 1 })], {
      1: [
        action({ id: 10, parent_id: 1, status: "blocked" }),
        action({ id: 11, parent_id: 1, status: "done" }),
      ],
    });
    fake.on("change_action_status", () => action({ id: 10, parent_id: 1, status: "done" }));
    await store().changeStatus(10, { status: "done" });
    expect(fake.analytics()).toEqual([["action_completed"]]);
    expect(store().subtaskCounts[1]).toEqual({ total: 2, done: 2 });
  });

  it("sends an action back to the inbox in one write and holds the answer", async () => {
    hold([action({ id: 1, status: "ready", project_id: 4 })]);
    fake.on("return_action_to_inbox", () => action({ id: 1, status: "inbox", project_id: null }));
    const result = await store().changeStatus(1, { status: "inbox" });
    expect(fake.argsOf("return_action_to_inbox")).toEqual([{ id: 1 }]);
    expect(fake.argsOf("change_action_status")).toEqual([]);
    expect(fake.argsOf("update_action")).toEqual([]);
    expect(result.project_id).toBeNull();
    expect(store().actions[0]).toMatchObject({ status: "inbox", project_id: null });
  });

  it("puts the action back as it was when the move to the inbox is refused", async () => {
    hold([action({ id: 1, status: "ready", project_id: 4 })]);
    fake.on("return_action_to_inbox", () => {
      throw "Database error: disk I/O error";
    });
    await expect(store().changeStatus(1, { status: "inbox" })).rejects.toBe("Database error: disk I/O error");
    expect(store().actions[0]).toMatchObject({ status: "ready", project_id: 4 });
  });

  it("rejects with the error text and records nothing on failure", async () => {
    hold([action({ id: 1, status: "blocked" })]);
    fake.on("change_action_status", () => {
      throw "Database error: Query returned no rows";
    });
    await expect(store().changeStatus(1, { status: "done" })).rejects.toBe(
      "Database error: Query returned no rows",
    );
    expect(store().actions[0].status).toBe("blocked");
    expect(fake.analytics()).toEqual([]);
  });
});

describe("deleteAction", () => {
  it.each([
    { status: "done", count: { total: 3, done: 1 }, after: { total: 2, done: 0 } },
    { status: "ready", count: { total: 3, done: 1 }, after: { total: 2, done: 1 } },
    { status: "done", count: { total: 0, done: 0 }, after: { total: 0, done: 0 } },
  ] as const)("deleting a $status subtask turns $count into $after", async ({ status, count, after }) => {
    hold([action({ id: 1 })], { 1: [action({ id: 10, parent_id: 1, status })] });
    useActionStore.setState({ subtaskCounts: { 1: count } });
    fake.on("delete_action", () => null);
    await store().deleteAction(10);
    expect(store().subtasks[1]).toEqual([]);
    expect(store().subtaskCounts[1]).toEqual(after);
  });

  it("drops a deleted parent's subtask list and count", async () => {
    hold([action({ id: 1 }), action({ id: 2 })], { 1: [action({ id: 10, parent_id: 1 })] });
    useActionStore.setState({ subtaskCounts: { 1: { total: 1, done: 0 } } });
    fake.on("delete_action", () => null);
    await store().deleteAction(1);
    expect(store().actions.map((a) => a.id)).toEqual([2]);
    expect(store().subtasks).toEqual({});
    expect(store().subtaskCounts).toEqual({});
  });

  it("keeps everything when the backend refuses", async () => {
    hold([action({ id: 1 })]);
    fake.on("delete_action", () => {
      throw "Lock error: poisoned lock: another task failed inside";
    });
    await expect(store().deleteAction(1)).rejects.toMatch(/^Lock error/);
    expect(store().actions).toHaveLength(1);
  });
});

describe("focus slots", () => {
  it("setFocusSlot takes the slot of that date away from its holder only", async () => {
    hold(
      [
        action({ id: 5 }),
        action({ id: 8, focus_slot: "mit1", focus_date: "2025-01-15" }),
        action({ id: 9, focus_slot: "mit1", focus_date: "2025-01-14" }),
      ],
      { 5: [action({ id: 50, parent_id: 5, focus_slot: "mit1", focus_date: "2025-01-15" })] },
    );
    fake.on("set_focus_slot", () => action({ id: 5, focus_slot: "mit1", focus_date: "2025-01-15" }));
    await store().setFocusSlot(5, { slot: "mit1", date: "2025-01-15" });
    const [a5, a8, a9] = store().actions;
    expect(a5).toMatchObject({ focus_slot: "mit1", focus_date: "2025-01-15" });
    expect(a8).toMatchObject({ focus_slot: null, focus_date: null });
    expect(a9).toMatchObject({ focus_slot: "mit1", focus_date: "2025-01-14" });
    expect(store().subtasks[5][0]).toMatchObject({ focus_slot: null, focus_date: null });
  });

  it("swapFocusSlots exchanges the two slots on A's date", async () => {
    hold([
      action({ id: 1, focus_slot: "mit1", focus_date: "2025-01-15" }),
      action({ id: 2, focus_slot: "mit3", focus_date: "2025-01-15" }),
    ]);
    fake.on("set_focus_slot", ({ id }) => action({ id: id as number }));
    await store().swapFocusSlots(1, 2);
    expect(fake.argsOf("set_focus_slot")).toEqual([
      { id: 1, input: { slot: "mit3", date: "2025-01-15" } },
      { id: 2, input: { slot: "mit1", date: "2025-01-15" } },
    ]);
    expect(store().actions.map((a) => [a.focus_slot, a.focus_date])).toEqual([
      ["mit3", "2025-01-15"],
      ["mit1", "2025-01-15"],
    ]);
  });

  it("swapFocusSlots does nothing when one of the two holds no slot", async () => {
    hold([action({ id: 1, focus_slot: "mit1", focus_date: "2025-01-15" }), action({ id: 2 })]);
    await store().swapFocusSlots(1, 2);
    await store().swapFocusSlots(1, 99);
    expect(fake.calls).toEqual([]);
  });

  it("swapFocusSlots reloads what the database holds when the second move fails", async () => {
    hold([
      action({ id: 1, focus_slot: "mit1", focus_date: "2025-01-15" }),
      action({ id: 2, focus_slot: "mit2", focus_date: "2025-01-15" }),
    ]);
    fake
      .on("set_focus_slot", ({ id }) => {
        if (id === 2) throw "Database error: database is locked";
        return action({ id: 1, focus_slot: "mit2", focus_date: "2025-01-15" });
      })
      .on("list_actions", () => [
        action({ id: 1, focus_slot: "mit2", focus_date: "2025-01-15" }),
        action({ id: 2 }),
      ])
      .on("list_all_subtasks", () => []);
    await expect(store().swapFocusSlots(1, 2)).rejects.toBe("Database error: database is locked");
    expect(store().actions.map((a) => a.focus_slot)).toEqual(["mit2", null]);
  });

  it("carryOverFocusActions replaces held actions and adds none", async () => {
    hold([action({ id: 1, focus_slot: "mit1", focus_date: "2025-01-14" })], {
      1: [action({ id: 10, parent_id: 1, focus_slot: "mit2", focus_date: "2025-01-14" })],
    });
    fake.on("carry_over_focus_actions", () => [
      action({ id: 1, focus_slot: "mit1", focus_date: "2025-01-15" }),
      action({ id: 10, parent_id: 1, focus_slot: "mit2", focus_date: "2025-01-15" }),
      action({ id: 77, focus_slot: "mit3", focus_date: "2025-01-15" }),
    ]);
    const result = await store().carryOverFocusActions("2025-01-15");
    expect(result).toHaveLength(3);
    expect(store().actions.map((a) => [a.id, a.focus_date])).toEqual([[1, "2025-01-15"]]);
    expect(store().subtasks[1][0].focus_date).toBe("2025-01-15");
  });
});

describe("the day's first load", () => {
  // The list read by the frame races the carry-over of Today: whichever answers first, the rows
  // shown carry the new day.
  const yesterday = action({ id: 1, focus_slot: "mit2", focus_date: "2025-01-14" });
  const carried = action({ id: 1, focus_slot: "mit2", focus_date: "2025-01-15" });
  it.each([
    ["the old list answers after the carry-over", true],
    ["the old list answers before the carry-over", false],
  ])("%s: the carried day is shown", async (_, listLast) => {
    let answerOld!: () => void;
    const oldListAnswered = new Promise<void>((r) => (answerOld = r));
    let reads = 0;
    fake
      .on("list_actions", async () => {
        reads += 1;
        if (reads > 1) return [carried];
        await oldListAnswered;
        return [yesterday];
      })
      .on("list_all_subtasks", () => [])
      .on("carry_over_focus_actions", () => [carried]);
    const firstLoad = store().fetchActions();
    if (!listLast) {
      answerOld();
      await firstLoad;
    }
    const carry = store().carryOverFocusActions("2025-01-15");
    if (listLast) {
      await tick();
      answerOld();
    }
    await Promise.all([firstLoad, carry]);
    expect(store().actions.map((a) => a.focus_date)).toEqual(["2025-01-15"]);
    expect(store().loading).toBe(false);
  });

  it("shows only the newest read's answer when two reads cross", async () => {
    const answers: ((list: Action[]) => void)[] = [];
    fake
      .on("list_actions", () => new Promise<Action[]>((r) => answers.push(r)))
      .on("list_all_subtasks", () => []);
    const older = store().fetchActions();
    const newer = store().fetchActions();
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    answers[1]([action({ id: 2, title: "new" })]);
    await newer;
    answers[0]([action({ id: 2, title: "old" })]);
    await older;
    expect(store().actions.map((a) => a.title)).toEqual(["new"]);
  });
});

describe("reordering", () => {
  const four = () => [0, 1000, 2000, 3000].map((sort_order, i) => action({ id: i + 1, sort_order }));

  it("shows the moved order at once and sends only the moved row", async () => {
    hold(four());
    let release!: () => void;
    fake.on("reorder_actions", () => new Promise((r) => (release = () => r(null))));
    const pending = store().reorderActions(4, 2);
    expect(store().actions.map((a) => a.id)).toEqual([1, 4, 2, 3]);
    release();
    await pending;
    expect(fake.argsOf("reorder_actions")).toEqual([{ items: [{ id: 4, sort_order: 500 }] }]);
  });

  it("puts the old list back and keeps the error when the command fails", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    hold(four());
    fake.on("reorder_actions", () => {
      throw "Database error: constraint failed";
    });
    await expect(store().reorderActions(1, 4)).resolves.toBeUndefined();
    expect(store().actions.map((a) => a.id)).toEqual([1, 2, 3, 4]);
    expect(store().error).toBe("Database error: constraint failed");
    expect(errors).toHaveBeenCalledWith("Failed to reorder actions:", "Database error: constraint failed");
  });

  it("reorders one parent's subtasks and restores only that list on failure", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const other = [action({ id: 20, parent_id: 2 })];
    hold([], {
      1: [
        action({ id: 10, parent_id: 1, sort_order: 0 }),
        action({ id: 11, parent_id: 1, sort_order: 1000 }),
      ],
      2: other,
    });
    fake.on("reorder_actions", () => {
      throw "nope";
    });
    await store().reorderSubtasks(1, 11, 10);
    expect(fake.argsOf("reorder_actions")).toEqual([{ items: [{ id: 11, sort_order: -1000 }] }]);
    expect(store().subtasks[1].map((a) => a.id)).toEqual([10, 11]);
    expect(store().subtasks[2]).toBe(other);
  });

  it("sends nothing for a drop on itself", async () => {
    hold(four());
    await store().reorderActions(2, 2);
    expect(fake.calls).toEqual([]);
  });
});

describe("subtask counts and notes images", () => {
  it("fetchSubtaskCount turns [total, done] into a count", async () => {
    fake.on("count_subtasks", () => [4, 1]);
    await expect(store().fetchSubtaskCount(3)).resolves.toEqual({ total: 4, done: 1 });
    expect(store().subtaskCounts[3]).toEqual({ total: 4, done: 1 });
  });

  it("counts asked for by a thousand rows land in the store together, each caller seeing its own", async () => {
    fake.on("count_subtasks", (args) => [(args as { parentId: number }).parentId % 7, 0]);
    let updates = 0;
    const stop = useActionStore.subscribe(() => updates++);
    const ids = Array.from({ length: 1000 }, (_, i) => i + 1);
    const counts = await Promise.all(ids.map((id) => store().fetchSubtaskCount(id)));
    stop();
    expect(counts[6]).toEqual({ total: 0, done: 0 });
    expect(store().subtaskCounts[13]).toEqual({ total: 6, done: 0 });
    expect(Object.keys(store().subtaskCounts)).toHaveLength(1000);
    // One new map for the lot (two if the answers straddle a frame), not one per row.
    expect(updates).toBeLessThanOrEqual(2);
  });
});
