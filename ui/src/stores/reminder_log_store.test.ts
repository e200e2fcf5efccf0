import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReminderLogPage } from "@/ipc";
import { FakeShell } from "@/ipc/fake_shell";
import { reminderLog } from "./fake_records";
import { resetReminderLogStore, useReminderLogStore } from "./reminder_log_store";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetReminderLogStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("ReminderLogStore", () => {
  const logs = () => useReminderLogStore.getState();
  // A backend of `count` log rows of action 1, paged as the real one pages.
  const pagedLogs =
    (count: number) =>
    (args: Record<string, unknown>): ReminderLogPage => {
      const page = args.page as number;
      const size = args.pageSize as number;
      const all = Array.from({ length: count }, (_, i) => reminderLog(i + 1));
      return {
        logs: all.slice(page * size, (page + 1) * size),
        total: count,
        page,
        page_size: size,
        has_more: (page + 1) * size < count,
      };
    };

  it("pages the whole log by 20 and asks nothing more once all is held", async () => {
    fake.on("list_reminder_logs", pagedLogs(25));
    await logs().fetchLogs();
    expect(logs()).toMatchObject({ total: 25, page: 0, hasMore: true });
    await logs().loadMore();
    expect(logs()).toMatchObject({ page: 1, hasMore: false });
    expect(logs().logs).toHaveLength(25);
    await logs().loadMore();
    expect(fake.argsOf("list_reminder_logs")).toEqual([
      { page: 0, pageSize: 20, projectId: undefined },
      { page: 1, pageSize: 20, projectId: undefined },
    ]);
  });

  it("reads again the pages it holds after a firing, and pages on without repeating an entry", async () => {
    let all = Array.from({ length: 45 }, (_, i) => reminderLog(100 - i));
    const backend = (args: Record<string, unknown>): ReminderLogPage => {
      const page = args.page as number;
      const size = args.pageSize as number;
      return {
        logs: all.slice(page * size, (page + 1) * size),
        total: all.length,
        page,
        page_size: size,
        has_more: (page + 1) * size < all.length,
      };
    };
    fake.on("list_reminder_logs", backend).on("list_reminder_logs_by_action", backend);

    // Nothing held yet: nothing is asked.
    await logs().refresh([1]);
    expect(fake.argsOf("list_reminder_logs")).toEqual([]);
    expect(fake.argsOf("list_reminder_logs_by_action")).toEqual([]);

    await logs().fetchLogs();
    await logs().loadMore();
    await logs().fetchActionLogs(1);
    await logs().loadMoreActionLogs(1);
    all = [reminderLog(102), reminderLog(101), ...all];
    await logs().refresh([1, 2]);
    expect(fake.argsOf("list_reminder_logs").at(-1)).toEqual({ page: 0, pageSize: 40, projectId: undefined });
    expect(fake.argsOf("list_reminder_logs_by_action").slice(2)).toEqual([
      { actionId: 1, page: 0, pageSize: 10 },
    ]);
    expect(logs()).toMatchObject({ total: 47, page: 1, hasMore: true, loading: false });
    expect(
      logs()
        .logs.slice(0, 3)
        .map((l) => l.id),
    ).toEqual([102, 101, 100]);
    expect(
      logs()
        .actionLogs[1].map((l) => l.id)
        .slice(0, 2),
    ).toEqual([102, 101]);
    expect(logs().actionLogsTotal[1]).toBe(47);

    await logs().loadMore();
    const ids = logs().logs.map((l) => l.id);
    expect(ids).toHaveLength(47);
    expect(new Set(ids).size).toBe(47);
  });

  it("pages one action's log by 5", async () => {
    fake.on("list_reminder_logs_by_action", pagedLogs(7));
    await logs().fetchActionLogs(1);
    expect(logs().actionLogs[1]).toHaveLength(5);
    expect(logs().actionLogsHasMore[1]).toBe(true);
    await logs().loadMoreActionLogs(1);
    expect(fake.argsOf("list_reminder_logs_by_action")[1]).toEqual({ actionId: 1, page: 1, pageSize: 5 });
    expect(logs().actionLogs[1]).toHaveLength(7);
    expect(logs().actionLogsHasMore[1]).toBe(false);
    expect(logs().actionLogsLoading[1]).toBe(false);
  });

  it("a fetch without reset appends the next page; a reset starts again from the first", async () => {
    fake.on("list_reminder_logs_by_action", pagedLogs(12));
    await logs().fetchActionLogs(2, true);
    await logs().fetchActionLogs(2, false);
    expect(logs().actionLogs[2]).toHaveLength(10);
    await logs().fetchActionLogs(2, false);
    expect(logs().actionLogs[2]).toHaveLength(12);
    expect(logs().actionLogsHasMore[2]).toBe(false);
    await logs().fetchActionLogs(2, true);
    expect(logs().actionLogs[2]).toHaveLength(5);
    expect(fake.argsOf("list_reminder_logs_by_action").map((a) => (a as { page: number }).page)).toEqual([
      0, 1, 2, 0,
    ]);
  });

  it("keeps the list and the paging when a page fails, so the same page is asked again", async () => {
    fake.on("list_reminder_logs", pagedLogs(25));
    await logs().fetchLogs();
    fake.on("list_reminder_logs", () => {
      throw "Database error: x";
    });
    await logs().loadMore();
    expect(logs()).toMatchObject({ page: 0, hasMore: true, loading: false });
    expect(logs().logs).toHaveLength(20);
  });

  it("shows the new filter's logs even when the old filter's answer comes last", async () => {
    const answers: ((p: ReminderLogPage) => void)[] = [];
    fake.on("list_reminder_logs", () => new Promise<ReminderLogPage>((r) => answers.push(r)));
    const old = logs().fetchLogs();
    const next = logs().setProjectFilter(3);
    const page = (id: number): ReminderLogPage => ({
      logs: [reminderLog(id)],
      total: 1,
      page: 0,
      page_size: 20,
      has_more: false,
    });
    answers[1](page(2));
    await next;
    answers[0](page(1));
    await old;
    expect(fake.argsOf("list_reminder_logs")[1]).toEqual({ page: 0, pageSize: 20, projectId: 3 });
    expect(logs().logs.map((l) => l.id)).toEqual([2]);
    expect(logs().loading).toBe(false);
  });
});
