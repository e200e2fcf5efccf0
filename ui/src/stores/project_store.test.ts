import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { project } from "./fake_records";
import { resetProjectStore, selectProjectsByStatus, useProjectStore } from "./project_store";

let fake: FakeShell;
const projects = () => useProjectStore.getState();

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetProjectStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("ProjectStore", () => {
  it("loads the projects that are not archived and keeps a failure's text", async () => {
    fake.on("list_projects", () => [project({ id: 2 })]);
    await projects().fetchProjects();
    expect(fake.argsOf("list_projects")).toEqual([{ includeArchived: false }]);
    expect(projects()).toMatchObject({ loading: false, error: null });

    fake.on("list_projects", () => {
      throw "Database error: no such table: projects";
    });
    await projects().fetchProjects();
    expect(projects()).toMatchObject({ loading: false, error: "Database error: no such table: projects" });
    expect(projects().projects.map((p) => p.id)).toEqual([2]);
  });

  it("appends a created project and records its type; a failure records nothing", async () => {
    fake.on("create_project", () => project({ id: 3, project_type: "active" }));
    await projects().createProject({ name: "新项目" });
    expect(projects().projects.map((p) => p.id)).toEqual([3]);
    expect(fake.analytics()).toEqual([["project_created", { type: "active" }]]);

    fake.on("create_project", () => {
      throw "missing field `name`";
    });
    await expect(projects().createProject({ name: "" })).rejects.toBe("missing field `name`");
    expect(fake.analytics()).toHaveLength(1);
  });

  it("keeps a project archived through updateProject in the list and the archived selector", async () => {
    useProjectStore.setState({ projects: [project({ id: 2 }), project({ id: 3 })] });
    fake.on("update_project", () => project({ id: 2, status: "archived", is_archived: true }));
    await projects().updateProject(2, { status: "archived" });
    expect(projects().projects.map((p) => p.id)).toEqual([2, 3]);
    expect(selectProjectsByStatus.archived(projects()).map((p) => p.id)).toEqual([2]);
    expect(selectProjectsByStatus.active(projects()).map((p) => p.id)).toEqual([3]);
  });

  it("reorders within the dragged project's status and sorts the whole list after", async () => {
    useProjectStore.setState({
      projects: [
        project({ id: 1, status: "active", sort_order: 0 }),
        project({ id: 2, status: "pending", sort_order: 500 }),
        project({ id: 3, status: "active", sort_order: 1000 }),
        project({ id: 4, status: "active", sort_order: 2000 }),
      ],
    });
    fake.on("reorder_projects", () => null);
    await projects().reorderProjects(4, 1);
    expect(fake.argsOf("reorder_projects")).toEqual([{ items: [{ id: 4, sort_order: -1000 }] }]);
    expect(projects().projects.map((p) => p.id)).toEqual([4, 1, 2, 3]);
  });

  it("renumbers only the status group when no number fits", async () => {
    useProjectStore.setState({
      projects: [
        project({ id: 1, sort_order: 1000 }),
        project({ id: 9, status: "on_hold", sort_order: 1500 }),
        project({ id: 2, sort_order: 1001 }),
        project({ id: 3, sort_order: 5000 }),
      ],
    });
    fake.on("reorder_projects", () => null);
    await projects().reorderProjects(3, 2);
    expect(fake.argsOf("reorder_projects")).toEqual([
      {
        items: [
          { id: 1, sort_order: 0 },
          { id: 3, sort_order: 1000 },
          { id: 2, sort_order: 2000 },
        ],
      },
    ]);
    expect(projects().projects.find((p) => p.id === 9)!.sort_order).toBe(1500);
    expect(projects().projects.map((p) => p.id)).toEqual([1, 3, 9, 2]);
  });

  it("does nothing for a drop on a project of another status, and restores on failure", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const list = [
      project({ id: 1, sort_order: 0 }),
      project({ id: 2, status: "completed" }),
      project({ id: 3, sort_order: 1000 }),
    ];
    useProjectStore.setState({ projects: list });
    await projects().reorderProjects(1, 2);
    expect(fake.calls).toEqual([]);

    fake.on("reorder_projects", () => {
      throw "Database error: locked";
    });
    await projects().reorderProjects(3, 1);
    expect(projects().projects).toBe(list);
    expect(projects().error).toBe("Database error: locked");
    expect(errors).toHaveBeenCalledWith("Failed to reorder projects:", "Database error: locked");
  });
});
