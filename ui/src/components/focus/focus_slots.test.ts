import { describe, expect, it, test } from "vitest";
import { action } from "@/stores/fake_records";
import {
  LAST_VISIT_KEY,
  claimFirstVisit,
  focusButton,
  freeSlot,
  shownSubtasks,
  slotCandidates,
  slotNumber,
  slotOwners,
  slotSwap,
  subtaskCounter,
} from "./focus_slots";

const TODAY = "2025-01-15";

describe("the slot cards", () => {
  it("fill each slot with the first focus action holding it, in slot order", () => {
    const focus = [
      action({ id: 1, focus_slot: "mit3" }),
      action({ id: 2, focus_slot: "mit1" }),
      action({ id: 3, focus_slot: "mit1" }),
    ];
    expect(slotOwners(focus).map((c) => [c.slot, c.action?.id])).toEqual([
      ["mit1", 2],
      ["mit2", undefined],
      ["mit3", 1],
    ]);
  });

  it("list the subtasks but the dropped, and count the done ones among them", () => {
    const subs = [
      action({ id: 1, status: "done" }),
      action({ id: 2, status: "dropped" }),
      action({ id: 3, status: "ready" }),
    ];
    const shown = shownSubtasks(subs);
    expect(shown.map((s) => s.id)).toEqual([1, 3]);
    expect(subtaskCounter(shown)).toBe("1/2");
    expect(subtaskCounter(shownSubtasks(undefined))).toBeNull();
  });

  it.each([
    { active: "4", over: "7", swap: [4, 7] },
    { active: "4", over: "4", swap: null },
    { active: "4", over: null, swap: null },
    { active: "4", over: "empty-mit2", swap: null },
  ])("a drop of card $active on $over swaps $swap", ({ active, over, swap }) => {
    expect(slotSwap(active, over)).toEqual(swap);
  });
});

describe("the slot chooser's candidates", () => {
  const entry = (fields: Parameters<typeof action>[0], subs: string[] = []) => ({
    action: action(fields),
    subtasks: subs.map((t, i) => action({ id: fields.id * 10 + i, title: t, parent_id: fields.id })),
  });
  const entries = [
    entry({ id: 1, title: "Ship release", focus_slot: "mit1", focus_date: TODAY }),
    entry({ id: 2, title: "Yesterday's focus", focus_slot: "mit2", focus_date: "2025-01-14" }),
    entry({ id: 3, title: "Waiting on Bob", status: "waiting" }),
    entry({ id: 4, title: "Tidy desk" }, ["buy a Lamp"]),
  ];
  const ids = (search: string) => slotCandidates(entries, search, TODAY).map((e) => e.action.id);

  it("leave out the actions holding a slot today, keep one holding an earlier day's", () => {
    expect(ids("")).toEqual([2, 3, 4]);
  });

  it.each([
    { search: "   ", want: [2, 3, 4] },
    { search: "LAMP", want: [4] },
    { search: "on b", want: [3] },
    { search: "ship", want: [] },
  ])('search "$search" offers $want', ({ search, want }) => {
    expect(ids(search)).toEqual(want);
  });
});

describe("the first visit of a day", () => {
  const storage = (initial?: string) => {
    const data = new Map<string, string>(initial ? [[LAST_VISIT_KEY, initial]] : []);
    return {
      data,
      getItem: (k: string) => data.get(k) ?? null,
      setItem: (k: string, v: string) => void data.set(k, v),
    };
  };

  it("runs once per UTC date and records the date before anything else", () => {
    const s = storage();
    expect(claimFirstVisit(s, TODAY)).toBe(true);
    expect(s.data.get(LAST_VISIT_KEY)).toBe(TODAY);
    expect(claimFirstVisit(s, TODAY)).toBe(false);
    expect(claimFirstVisit(s, "2025-01-16")).toBe(true);
    expect(claimFirstVisit(storage("2024-12-31"), TODAY)).toBe(true);
  });

  it("counts every check as the first when the storage cannot be used", () => {
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
    };
    expect(claimFirstVisit(refusing, TODAY)).toBe(true);
    expect(claimFirstVisit(null, TODAY)).toBe(true);
  });
});

describe("the focus button", () => {
  const today = "2025-06-20";
  const a = (
    id: number,
    slot: string | null = null,
    date: string | null = null,
    parent: number | null = null,
  ) => ({
    id,
    parent_id: parent,
    focus_slot: slot,
    focus_date: date,
  });

  test("the free slot is the first one nobody holds today", () => {
    expect(freeSlot([])).toBe("mit1");
    expect(freeSlot([a(1, "mit1", today), a(2, "mit3", today)])).toBe("mit2");
    expect(freeSlot([a(1, "mit1", today), a(2, "mit2", today), a(3, "mit3", today)])).toBeNull();
  });

  test.each([
    [
      "a free action takes the free slot",
      a(5),
      undefined,
      [a(1, "mit1", today)],
      { ownerId: 5, mode: "set", slot: "mit2" },
    ],
    [
      "an action in focus today leaves it",
      a(5, "mit2", today),
      undefined,
      [a(5, "mit2", today)],
      { ownerId: 5, mode: "clear" },
    ],
    [
      "a slot of yesterday is no focus",
      a(5, "mit1", "2025-06-19"),
      undefined,
      [],
      { ownerId: 5, mode: "set", slot: "mit1" },
    ],
    [
      "all three slots taken by others: replace",
      a(5),
      undefined,
      [a(1, "mit1", today), a(2, "mit2", today), a(3, "mit3", today)],
      { ownerId: 5, mode: "replace" },
    ],
    [
      "a subtask acts for its parent",
      a(9, null, null, 4),
      a(4),
      [],
      { ownerId: 4, mode: "set", slot: "mit1" },
    ],
    [
      "a subtask whose parent is in focus clears the parent",
      a(9, null, null, 4),
      a(4, "mit3", today),
      [a(4, "mit3", today)],
      { ownerId: 4, mode: "clear" },
    ],
    [
      "a subtask's own slot does not count, only its parent's",
      a(9, "mit1", today, 4),
      a(4),
      [a(9, "mit1", today)],
      { ownerId: 4, mode: "set", slot: "mit2" },
    ],
  ] as const)("%s", (_n, action, owner, focus, want) => {
    expect(focusButton(action, owner, focus, today)).toEqual(want);
  });

  test.each([
    ["mit1", 1],
    ["mit3", 3],
    [null, 0],
    ["other", 0],
  ] as const)("slot %s is number %s", (slot, n) => {
    expect(slotNumber(slot)).toBe(n);
  });
});
