import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Action } from "@/ipc";
import { FakeShell } from "@/ipc/fake_shell";
import { resetActionStore, useActionStore } from "./action_store";
import { resetCollectionStore, useCollectionStore } from "./collection_store";
import { action, collection, project, reminderLog } from "./fake_records";
import { followChanges } from "./follow";
import { useProjectStore } from "./project_store";
import { resetReminderLogStore, useReminderLogStore } from "./reminder_log_store";
import { resetReminderStore, useReminderStore } from "./reminder_store";

let fake: FakeShell;
let stop: () => void;
const tick = () => new Promise((r) => setTimeout(r, 0));
const hold = (actions: Action[]) => useActionStore.setState({ actions, loaded: true });
const page = (logs: ReturnType<typeof reminderLog>[]) => ({
  logs,
  total: logs.length,
  page: 0,
  page_size: 20,
  has_more: false,
});

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetActionStore();
  resetCollectionStore();
  resetReminderStore();
  resetReminderLogStore();
  useProjectStore.setState({ projects: [] });
  stop = followChanges();
});
afterEach(async () => {
  stop();
  await tick();
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("after a command's answer", () => {
  it.each([
    { status: "done", held: true, reads: 1 },
    { status: "dropped", held: true, reads: 1 },
    { status: "done", held: false, reads: 0 },
  ] as const)("reads the held reminders again after a change to $status (held: $held)", async (c) => {
    hold([action({ id: 1, status: "ready" })]);
    useReminderStore.setState({ reminders: c.held ? { 1: [], 2: [] } : { 2: [] } });
    fake.on("change_action_status", () => action({ id: 1, status: c.status })).on("list_reminders", () => []);
    await useActionStore.getState().changeStatus(1, { status: c.status });
    await vi.waitFor(() => expect(fake.argsOf("list_reminders")).toHaveLength(c.reads));
    await tick();
    // Only the changed action's reminders, never another's.
    expect(fake.argsOf("list_reminders")).toEqual(c.reads ? [{ actionId: 1 }] : []);
  });

  it("reads nothing again when the command failed", async () => {
    hold([action({ id: 1, status: "ready" })]);
    useReminderStore.setState({ reminders: { 1: [] } });
    fake.on("change_action_status", () => {
      throw "Database error: disk I/O error";
    });
    await expect(useActionStore.getState().changeStatus(1, { status: "done" })).rejects.toBeDefined();
    await tick();
    expect(fake.argsOf("list_reminders")).toEqual([]);
  });

  it("reads the reminder log again once it was read: a deleted action's firings went with it", async () => {
    hold([action({ id: 1 }), action({ id: 2 })]);
    let logs = [reminderLog(7, 1), reminderLog(8, 2)];
    fake
      .on("delete_action", () => null)
      .on("list_reminder_logs", () => page(logs))
      .on("list_reminder_logs_by_action", () => page([]));
    await useActionStore.getState().deleteAction(2);
    await tick();
    expect(fake.argsOf("list_reminder_logs")).toEqual([]);
    await useReminderLogStore.getState().fetchLogs();
    logs = [reminderLog(8, 2)];
    await useActionStore.getState().deleteAction(1);
    await vi.waitFor(() => expect(useReminderLogStore.getState().logs.map((l) => l.id)).toEqual([8]));
    expect(useReminderLogStore.getState().total).toBe(1);
  });

  it("reads the projects again, as last loaded, after a collection was deleted", async () => {
    useCollectionStore.setState({ collections: [collection({ id: 1 }), collection({ id: 2 })] });
    useProjectStore.setState({ projects: [project({ id: 10, collection_id: 1 })] });
    fake
      .on("list_projects", () => [
        project({ id: 10, collection_id: null }),
        project({ id: 11, collection_id: 2 }),
      ])
      .on("delete_collection", () => {
        throw "Database error: disk I/O error";
      });
    await useProjectStore.getState().fetchProjects(true);
    useProjectStore.setState({ projects: [project({ id: 10, collection_id: 1 })] });
    await expect(useCollectionStore.getState().deleteCollection(1)).rejects.toBe(
      "Database error: disk I/O error",
    );
    await tick();
    expect(fake.argsOf("list_projects")).toHaveLength(1);
    fake.on("delete_collection", () => null);
    await useCollectionStore.getState().deleteCollection(1);
    await vi.waitFor(() =>
      expect(useProjectStore.getState().projects.map((p) => p.collection_id)).toEqual([null, 2]),
    );
    expect(fake.argsOf("list_projects")).toEqual([{ includeArchived: true }, { includeArchived: true }]);
    expect(useCollectionStore.getState().collections.map((c) => c.id)).toEqual([2]);
  });

  it("stops when asked", async () => {
    stop();
    useCollectionStore.setState({ collections: [collection({ id: 1 })] });
    fake.on("delete_collection", () => null).on("list_projects", () => []);
    await useCollectionStore.getState().deleteCollection(1);
    await tick();
    expect(fake.argsOf("list_projects")).toEqual([]);
  });
});

describe("after an event", () => {
  it("reads a fired reminder's log and reminders again, through one subscription", async () => {
    const second = followChanges();
    useReminderStore.setState({ reminders: { 3: [] } });
    let logs = [reminderLog(8, 2)];
    fake
      .on("list_reminders", () => [])
      .on("list_reminder_logs", () => page(logs))
      .on("list_reminder_logs_by_action", () => page([]));
    await useReminderLogStore.getState().fetchLogs();
    logs = [reminderLog(9, 3), reminderLog(8, 2)];
    await tick();
    second();
    await tick();
    expect(fake.argsOf("plugin:event|listen")).toHaveLength(1);
    fake.emit("reminder-triggered", {
      reminder_id: 5,
      action_id: 3,
      action_title: "交报告",
      custom_title: null,
    });
    await vi.waitFor(() => expect(useReminderLogStore.getState().logs.map((l) => l.id)).toEqual([9, 8]));
    await vi.waitFor(() => expect(fake.argsOf("list_reminders")).toEqual([{ actionId: 3 }]));
  });
});
