import { describe, expect, it } from "vitest";
import { computeReorder, sortBySortOrder } from "./sort_order";

const rows = (...orders: number[]) => orders.map((sort_order, i) => ({ id: i + 1, sort_order }));
const ids = (list: { id: number }[]) => list.map((r) => r.id);

describe("computeReorder", () => {
  // A B C D = ids 1 2 3 4 numbered 0, 1000, 2000, 3000.
  it.each([
    {
      name: "last onto first",
      active: 4,
      over: 1,
      order: [4, 1, 2, 3],
      items: [{ id: 4, sort_order: -1000 }],
    },
    {
      name: "first onto last",
      active: 1,
      over: 4,
      order: [2, 3, 4, 1],
      items: [{ id: 1, sort_order: 4000 }],
    },
    {
      name: "moving up into the middle",
      active: 4,
      over: 2,
      order: [1, 4, 2, 3],
      items: [{ id: 4, sort_order: 500 }],
    },
    {
      name: "moving down into the middle",
      active: 1,
      over: 3,
      order: [2, 3, 1, 4],
      items: [{ id: 1, sort_order: 2500 }],
    },
  ])("$name gives the moved row alone a number between its neighbours", ({ active, over, order, items }) => {
    const move = computeReorder(rows(0, 1000, 2000, 3000), active, over)!;
    expect(ids(move.list)).toEqual(order);
    expect(move.items).toEqual(items);
    expect(move.list.find((r) => r.id === active)!.sort_order).toBe(items[0].sort_order);
  });

  it("renumbers the whole list when no whole number is left between the neighbours", () => {
    // X Y Z = 1000, 1001, 5000; Z onto Y lands between X and Y.
    const move = computeReorder(rows(1000, 1001, 5000), 3, 2)!;
    expect(move.items).toEqual([
      { id: 1, sort_order: 0 },
      { id: 3, sort_order: 1000 },
      { id: 2, sort_order: 2000 },
    ]);
    expect(move.list.map((r) => r.sort_order)).toEqual([0, 1000, 2000]);
  });

  it("renumbers when neighbours out of order make the mean land on one of them", () => {
    const move = computeReorder(rows(1, 0, 5, 9), 4, 2)!;
    expect(ids(move.list)).toEqual([1, 4, 2, 3]);
    expect(move.items.map((i) => i.sort_order)).toEqual([0, 1000, 2000, 3000]);
  });

  it("puts the second of two new actions (both 0) first with -1000", () => {
    const move = computeReorder(rows(0, 0), 2, 1)!;
    expect(ids(move.list)).toEqual([2, 1]);
    expect(move.items).toEqual([{ id: 2, sort_order: -1000 }]);
  });

  it.each([
    { name: "a row dropped on itself", active: 2, over: 2 },
    { name: "an unknown dragged row", active: 9, over: 1 },
    { name: "an unknown target row", active: 1, over: 9 },
  ])("does nothing for $name", ({ active, over }) => {
    expect(computeReorder(rows(0, 1000, 2000), active, over)).toBeNull();
  });

  it("starts the list afresh rather than leave the backend's 32-bit range", () => {
    const move = computeReorder(rows(-(2 ** 31) + 10, 0), 2, 1)!;
    expect(move.items).toEqual([
      { id: 2, sort_order: 0 },
      { id: 1, sort_order: 1000 },
    ]);
  });

  it("leaves the given list untouched", () => {
    const list = rows(0, 1000, 2000);
    computeReorder(list, 3, 1);
    expect(list).toEqual(rows(0, 1000, 2000));
  });
});

describe("sortBySortOrder", () => {
  it("sorts ascending and keeps equal numbers in their order", () => {
    const list = [
      { id: 1, sort_order: 5 },
      { id: 2, sort_order: -1 },
      { id: 3, sort_order: 5 },
      { id: 4, sort_order: 0 },
    ];
    expect(ids(sortBySortOrder(list))).toEqual([2, 4, 1, 3]);
  });
});
