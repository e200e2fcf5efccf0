import { describe, expect, test } from "vitest";
import type { ClientRect, CollisionDetection } from "@dnd-kit/core";
import { dragAnnouncements, dragCollision, dropTarget } from "./drag";

// Three rows of list "a" (40 px tall, 4 px apart) and one row of list "b" below them.
const rows: [id: number, container: string, top: number][] = [
  [1, "a", 0],
  [2, "a", 44],
  [3, "a", 88],
  [4, "b", 132],
];
const rect = (top: number): ClientRect => ({
  top,
  bottom: top + 40,
  left: 0,
  right: 300,
  width: 300,
  height: 40,
});
const data = (container: string, label = "") => ({
  current: { sortable: { containerId: container }, label },
});

function collide(activeId: number, pointer: { x: number; y: number } | null, ownTop?: number) {
  const containers = rows.map(([id, container]) => ({ id, data: data(container) }));
  const active = rows.find(([id]) => id === activeId)!;
  const args = {
    active: { id: activeId, data: data(active[1]), rect: { current: { initial: null, translated: null } } },
    collisionRect: rect(ownTop ?? active[2]),
    droppableRects: new Map(rows.map(([id, , top]) => [id, rect(top)])),
    droppableContainers: containers,
    pointerCoordinates: pointer,
  } as unknown as Parameters<CollisionDetection>[0];
  return dragCollision(args).map((c) => c.id);
}

describe("where a drag lands", () => {
  test.each([
    ["on a row of its list", 1, { x: 100, y: 100 }, [3]],
    ["in the gap between two rows", 1, { x: 100, y: 42 }, [1, 2]],
    ["below every row", 1, { x: 100, y: 400 }, []],
    ["beside the rows", 1, { x: 500, y: 100 }, []],
    ["on a row of another list", 1, { x: 100, y: 150 }, []],
  ])("with the pointer %s", (_what, active, pointer, expected) => {
    const ids = collide(active, pointer);
    if (expected.length === 0) expect(ids).toEqual([]);
    else expect(expected).toContain(ids[0]);
  });

  test("by keyboard, the nearest row of its own list", () => {
    expect(collide(3, null, 120)[0]).toBe(3);
    expect(collide(1, null, 60)[0]).toBe(2);
  });

  test("a drop on no row or on itself reorders nothing", () => {
    const active = { id: 1 } as never;
    expect(dropTarget({ active, over: null })).toBeNull();
    expect(dropTarget({ active, over: { id: 1 } as never })).toBeNull();
    expect(dropTarget({ active, over: { id: 3 } as never })).toEqual([1, 3]);
  });
});

test("screen readers hear the drag in Chinese, by the rows' names", () => {
  const item = (id: number, label: string) => ({ id, data: data("a", label) }) as never;
  expect(dragAnnouncements.onDragStart({ active: item(1, "写周报") })).toBe("已拿起「写周报」。");
  expect(dragAnnouncements.onDragOver({ active: item(1, "写周报"), over: item(2, "买牛奶") })).toBe(
    "「写周报」移到了「买牛奶」的位置。",
  );
  expect(dragAnnouncements.onDragEnd({ active: item(1, "写周报"), over: null })).toBe(
    "「写周报」已放下，位置没有变。",
  );
  expect(dragAnnouncements.onDragCancel({ active: item(1, ""), over: null })).toBe(
    "已取消拖动，这一项回到原位。",
  );
});
