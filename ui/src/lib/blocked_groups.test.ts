import { describe, expect, test } from "vitest";
import { BLOCKER_TYPES } from "@/ipc/enumerations";
import {
  BLOCKER_TYPE_ORDER,
  groupBlockedByProject,
  groupBlockedByType,
  splitBlockedByDate,
} from "./blocked_groups";

// A type the backend adds must get its place, or its blocked actions would vanish from the view.
test("the display order holds every blocker type of the backend once", () => {
  expect([...BLOCKER_TYPE_ORDER].sort()).toEqual([...BLOCKER_TYPES].sort());
});

describe("blocked views", () => {
  const b = (id: number, project: number | null) => ({ id, project_id: project });
  const blockers = new Map([
    [
      1,
      [
        { blocker_type: "time" as const, expected_resolve_date: "2024-05-15" },
        { blocker_type: "external" as const, expected_resolve_date: null },
      ],
    ],
    [2, [{ blocker_type: "external" as const, expected_resolve_date: "2024-05-10" }]],
    [3, []],
    [5, [{ blocker_type: "time" as const, expected_resolve_date: "2024-06-01" }]],
  ]);
  const actions = [b(1, 20), b(2, null), b(3, 10), b(4, 30), b(5, 10)];

  test("by type: the newest blocker counts; none goes last as unclassified", () => {
    expect(groupBlockedByType(actions, blockers).map((g) => [g.label, g.actions.map((a) => a.id)])).toEqual([
      ["外部因素", [2]],
      ["时间相关", [1, 5]],
      ["未分类", [3, 4]],
    ]);
  });

  test("by project: named projects by name, then the rest in order", () => {
    const projects = [
      { id: 10, name: "Beta" },
      { id: 20, name: "Alpha" },
    ];
    expect(
      groupBlockedByProject(actions, projects).map((g) => [
        g.project?.name ?? null,
        g.actions.map((a) => a.id),
      ]),
    ).toEqual([
      ["Alpha", [1]],
      ["Beta", [3, 5]],
      [null, [2]],
      [null, [4]],
    ]);
  });

  test("by date", () => {
    const split = splitBlockedByDate(actions, blockers, "2024-05-15");
    expect([split.overdue, split.today, split.later].map((l) => l.map((a) => a.id))).toEqual([
      [2],
      [1],
      [3, 4, 5],
    ]);
  });
});
