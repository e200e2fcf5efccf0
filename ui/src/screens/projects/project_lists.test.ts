import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { action, collection, project } from "@/stores/fake_records";
import { saveIconChange } from "./icon_change";
import {
  actionSections,
  collectionSections,
  completedOrArchivedCount,
  flatList,
  projectNumbers,
  projectTaskCounts,
  statusSections,
} from "./project_lists";

const projects = [
  project({ id: 1, name: "Inbox", status: "active", sort_order: -1 }),
  project({ id: 2, status: "pending", collection_id: 10 }),
  project({ id: 3, status: "active", collection_id: 10 }),
  project({ id: 4, status: "completed", collection_id: 11 }),
  project({ id: 5, status: "archived" }),
  project({ id: 6, status: "on_hold" }),
  project({ id: 7, status: "active" }),
];
const ids = (list: { id: number }[]) => list.map((p) => p.id);

describe("the project lists", () => {
  it("group by status in the fixed order, never list the Inbox, and add the done ones only when shown", () => {
    expect(statusSections(projects, false).map((s) => [s.heading, ids(s.projects)])).toEqual([
      ["进行中", [3, 7]],
      ["未开始", [2]],
      ["暂缓", [6]],
    ]);
    expect(ids(flatList(projects, true))).toEqual([3, 7, 2, 6, 4, 5]);
    expect(completedOrArchivedCount(projects)).toBe(2);
    expect(statusSections([projects[0]], true)).toEqual([]);
  });

  it("split the flat list by collection, drop empty collections, and end with the ungrouped", () => {
    const collections = [collection({ id: 11, name: "Done things" }), collection({ id: 10, name: "Work" })];
    const sections = (show: boolean) =>
      collectionSections(flatList(projects, show), collections).map((s) => [s.heading, ids(s.projects)]);
    expect(sections(false)).toEqual([
      ["Work", [3, 2]],
      ["未分组", [7, 6]],
    ]);
    expect(sections(true)).toEqual([
      ["Done things", [4]],
      ["Work", [3, 2]],
      ["未分组", [7, 6, 5]],
    ]);
  });

  it("count each project's open actions with the ready and doing among them", () => {
    const counts = projectTaskCounts([
      action({ id: 1, project_id: 3, status: "ready" }),
      action({ id: 2, project_id: 3, status: "doing" }),
      action({ id: 3, project_id: 3, status: "waiting" }),
      action({ id: 4, project_id: 3, status: "done" }),
      action({ id: 5, project_id: 3, status: "dropped" }),
      action({ id: 6, project_id: null, status: "ready" }),
    ]);
    expect(counts.get(3)).toEqual({ total: 3, ready: 1, doing: 1 });
    expect(counts.get(7)).toBeUndefined();
  });
});

describe("a project's detail", () => {
  it.each([
    { statuses: ["ready", "done", "waiting"], progress: 33, done: 1, total: 3 },
    { statuses: ["done", "dropped"], progress: 50, done: 1, total: 2 },
    {
      statuses: ["done", "ready", "ready", "ready", "ready", "ready", "ready", "ready"],
      progress: 13,
      done: 1,
      total: 8,
    },
    { statuses: [], progress: 0, done: 0, total: 0 },
  ] as const)("$statuses: $progress% with $done of $total", ({ statuses, progress, done, total }) => {
    const n = projectNumbers(statuses.map((status, i) => action({ id: i + 1, status })));
    expect(n).toMatchObject({ progress, done, total });
  });

  it("lists sections with actions in fixed order, dropped in none", () => {
    const sections = actionSections([
      action({ id: 1, status: "done" }),
      action({ id: 2, status: "dropped" }),
      action({ id: 3, status: "inbox" }),
      action({ id: 4, status: "ready" }),
    ]);
    expect(sections.map((s) => [s.label, ids(s.actions)])).toEqual([
      ["可行动", [4]],
      ["收件箱", [3]],
      ["已完成", [1]],
    ]);
  });
});

describe("storing a new icon", () => {
  let fake: FakeShell;
  let saved: string[];
  let fails: boolean;
  const save = async (icon: string) => {
    if (fails) throw "Database error: disk I/O error";
    saved.push(icon);
  };
  const deleted = () => fake.argsOf("delete_project_logo");

  beforeEach(() => {
    fake = new FakeShell();
    fake.install();
    fake.on("delete_project_logo", () => null);
    saved = [];
    fails = false;
  });
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it("deletes the replaced logo only after the project holds the new icon", async () => {
    expect(await saveIconChange(save, { icon: "image:new.png", replacedLogo: "old.png" })).toBe(true);
    expect(saved).toEqual(["image:new.png"]);
    expect(deleted()).toEqual([{ fileName: "old.png" }]);
  });

  it("stores a removed icon as the empty text", async () => {
    await saveIconChange(save, { icon: null, replacedLogo: "old.png" });
    expect(saved).toEqual([""]);
    expect(deleted()).toEqual([{ fileName: "old.png" }]);
  });

  it("keeps the old logo when the save fails, and removes the upload of the failed choice", async () => {
    fails = true;
    expect(await saveIconChange(save, { icon: "image:new.png", replacedLogo: "old.png" })).toBe(false);
    expect(deleted()).toEqual([{ fileName: "new.png" }]);
    fake.calls = [];
    await saveIconChange(save, { icon: "🚀", replacedLogo: "old.png" });
    expect(deleted()).toEqual([]);
  });
});
