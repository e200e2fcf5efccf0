import { describe, expect, test } from "vitest";
import { groupActionsByCollection, type GroupableProject } from "./group_actions";

describe("groupActionsByCollection", () => {
  const project = (id: number, sort_order: number, collection_id: number | null): GroupableProject => ({
    id,
    name: `P${id}`,
    color: "red",
    icon: null,
    sort_order,
    collection_id,
  });
  const act = (id: number, project_id: number | null) => ({ id, project_id });

  test("collections and their projects in sort order; empty ones are left out", () => {
    const groups = groupActionsByCollection(
      [act(1, 10), act(2, 11), act(3, 10), act(4, 12)],
      [project(10, 2, 100), project(11, 1, 100), project(12, 0, 200), project(13, 0, 100)],
      [
        { id: 200, name: "C200", sort_order: 5 },
        { id: 100, name: "C100", sort_order: 1 },
        { id: 300, name: "empty", sort_order: 0 },
      ],
    );
    expect(
      groups.map((g) => [g.collectionName, g.projects.map((p) => [p.projectId, p.actions.map((a) => a.id)])]),
    ).toEqual([
      [
        "C100",
        [
          [11, [2]],
          [10, [1, 3]],
        ],
      ],
      ["C200", [[12, [4]]]],
    ]);
  });

  test("a loose project and actions without project form the last group", () => {
    const groups = groupActionsByCollection([act(1, null), act(2, 10)], [project(10, 0, null)], []);
    expect(groups).toEqual([
      {
        collectionId: null,
        collectionName: "无项目集",
        projects: [
          {
            projectId: 10,
            projectName: "P10",
            projectColor: "red",
            projectIcon: null,
            actions: [act(2, 10)],
          },
          {
            projectId: null,
            projectName: "无项目",
            projectColor: null,
            projectIcon: null,
            actions: [act(1, null)],
          },
        ],
      },
    ]);
  });

  test("unknown projects and collections take their actions with them", () => {
    const groups = groupActionsByCollection([act(1, 99), act(2, 10)], [project(10, 0, 555)], []);
    expect(groups).toEqual([]);
  });

  test("equal sort orders keep the input order", () => {
    const groups = groupActionsByCollection(
      [act(1, 3), act(2, 1), act(3, 2)],
      [project(3, 0, null), project(1, 0, null), project(2, 0, null)],
      [],
    );
    expect(groups[0].projects.map((p) => p.projectId)).toEqual([3, 1, 2]);
  });
});
