import { describe, expect, test } from "vitest";
import { groupActionsByCollection, keptGrouping, type GroupableProject } from "./group_actions";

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

describe("keptGrouping", () => {
  const project = (id: number, collection_id: number | null, name = `P${id}`): GroupableProject => ({
    id,
    name,
    color: null,
    icon: null,
    sort_order: id,
    collection_id,
  });
  const act = (id: number, project_id: number | null) => ({ id, project_id });
  const collections = [
    { id: 100, name: "C100", sort_order: 0 },
    { id: 200, name: "C200", sort_order: 1 },
  ];
  const projects = [project(10, 100), project(11, 100), project(20, 200)];
  const a = [act(1, 10), act(2, 10), act(3, 11), act(4, 20), act(5, null), act(6, null)];

  test("an unchanged grouping is the last answer itself", () => {
    const group = keptGrouping<ReturnType<typeof act>>();
    const first = group(a, projects, collections);
    expect(group([...a], [...projects], collections)).toBe(first);
  });

  test("a change keeps every group it leaves alone and makes anew the ones it touches", () => {
    // Which groups (collection, then project) are new after the change, the rest kept.
    const cases: {
      name: string;
      actions: ReturnType<typeof act>[];
      projects?: GroupableProject[];
      fresh: string[];
    }[] = [
      {
        name: "an action leaves its project",
        actions: a.filter((x) => x.id !== 2),
        fresh: ["C100", "C100/10"],
      },
      { name: "a project's last action leaves", actions: a.filter((x) => x.id !== 3), fresh: ["C100"] },
      {
        name: "an action without project leaves",
        actions: a.filter((x) => x.id !== 5),
        fresh: ["无项目集", "无项目集/-"],
      },
      {
        name: "the last actions without project leave",
        actions: a.filter((x) => x.project_id !== null),
        fresh: [],
      },
      {
        name: "an action is replaced by a new record",
        actions: a.map((x) => (x.id === 4 ? { ...x } : x)),
        fresh: ["C200", "C200/20"],
      },
      { name: "two actions swap", actions: [a[1], a[0], ...a.slice(2)], fresh: ["C100", "C100/10"] },
      {
        name: "a project is renamed",
        actions: a,
        projects: [project(10, 100), project(11, 100, "renamed"), project(20, 200)],
        fresh: ["C100", "C100/11"],
      },
    ];
    for (const c of cases) {
      const group = keptGrouping<ReturnType<typeof act>>();
      const first = group(a, projects, collections);
      const next = group(c.actions, c.projects ?? projects, collections);
      const fresh: string[] = [];
      for (const g of next) {
        const old = first.find((o) => o.collectionId === g.collectionId);
        if (g !== old) fresh.push(g.collectionName);
        for (const p of g.projects)
          if (!old?.projects.includes(p)) fresh.push(`${g.collectionName}/${p.projectId ?? "-"}`);
      }
      expect(fresh, c.name).toEqual(c.fresh);
      // What is answered is what the plain grouping answers.
      expect(next, c.name).toEqual(groupActionsByCollection(c.actions, c.projects ?? projects, collections));
    }
  });
});
