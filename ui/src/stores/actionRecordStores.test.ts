import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActionReference, ReminderLogPage } from "@/ipc";
import { FakeShell } from "@/ipc/fake_shell";
import { resetAiConfigStore, selectAiConfigured, useAiConfigStore } from "./aiConfigStore";
import { progress, reminderLog } from "./fake_records";
import {
  resetProgressStore,
  selectProgressLoadingOf,
  selectProgressOf,
  useProgressStore,
} from "./progressStore";
import { resetReferenceStore, selectReferencesOf, useReferenceStore } from "./referenceStore";
import { resetReminderLogStore, useReminderLogStore } from "./reminderLogStore";
import { resetReminderStore, useReminderStore } from "./reminderStore";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetProgressStore();
  resetReferenceStore();
  resetReminderStore();
  resetReminderLogStore();
  resetAiConfigStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("ProgressStore", () => {
  const p = () => useProgressStore.getState();

  it("clears the action's loading flag and rethrows when the load fails", async () => {
    fake.on("list_progress", () => {
      throw "Database error: x";
    });
    await expect(p().fetchProgress(4)).rejects.toBe("Database error: x");
    expect(selectProgressLoadingOf(4)(p())).toBe(false);
    expect(selectProgressOf(4)(p())).toEqual([]);
  });

  it("puts a new entry first and makes it the latest, whatever its date", async () => {
    useProgressStore.setState({
      progress: { 1: [progress({ id: 1, action_id: 1, occurred_at: "2025-01-10" })] },
    });
    fake.on("create_progress", () => progress({ id: 2, action_id: 1, occurred_at: "2025-01-01" }));
    await p().createProgress(1, { content: "旧事" });
    expect(p().progress[1].map((e) => e.id)).toEqual([2, 1]);
    expect(p().latestProgress[1]!.id).toBe(2);
  });

  it("moves an entry whose date moved earlier down the list and re-picks the latest", async () => {
    useProgressStore.setState({
      progress: {
        1: [
          progress({ id: 1, action_id: 1, occurred_at: "2025-01-10" }),
          progress({ id: 2, action_id: 1, occurred_at: "2025-01-08" }),
        ],
      },
    });
    fake.on("update_progress", () => progress({ id: 1, action_id: 1, occurred_at: "2025-01-05" }));
    await p().updateProgress(1, 1, { occurred_at: "2025-01-05" });
    expect(p().progress[1].map((e) => e.id)).toEqual([2, 1]);
    expect(p().latestProgress[1]!.id).toBe(2);
  });

  it("sets the latest entry to null when the only entry is deleted", async () => {
    useProgressStore.setState({ progress: { 1: [progress({ id: 1, action_id: 1 })] } });
    fake.on("delete_progress", () => null);
    await p().deleteProgress(1, 1);
    expect(p().progress[1]).toEqual([]);
    expect(p().latestProgress[1]).toBeNull();
  });

  it("appends an uploaded image to its entry", async () => {
    useProgressStore.setState({
      progress: { 1: [progress({ id: 5, action_id: 1 }), progress({ id: 6, action_id: 1 })] },
    });
    const image = { id: 9, progress_id: 5, file_name: "f.png", original_name: null, created_at: "" };
    fake.on("upload_progress_image", () => image);
    await p().uploadImage(1, 5, [1, 2, 3], null);
    expect(fake.argsOf("upload_progress_image")).toEqual([
      { progressId: 5, imageData: [1, 2, 3], originalName: null },
    ]);
    expect(p().progress[1].map((e) => e.images.length)).toEqual([1, 0]);
  });

  it("leaves other actions' entries untouched and hands out one empty list", async () => {
    const other = [progress({ id: 3, action_id: 2 })];
    useProgressStore.setState({ progress: { 2: other } });
    fake.on("list_progress", () => [progress({ id: 1, action_id: 1 })]);
    await p().fetchProgress(1);
    expect(p().progress[2]).toBe(other);
    expect(selectProgressOf(7)(p())).toBe(selectProgressOf(8)(p()));
  });
});

describe("ProgressStore's latest entries", () => {
  const p = () => useProgressStore.getState();
  // Answers like the backend: every asked id, with its entry or null.
  const answerFrom =
    (held: Record<number, number>) =>
    ({ actionIds }: Record<string, unknown>) =>
      Object.fromEntries(
        (actionIds as number[]).map((id) => [
          String(id),
          held[id] ? progress({ id: held[id], action_id: id }) : null,
        ]),
      );
  const batches = () =>
    fake.argsOf("get_latest_progress_batch").map((a) => (a as { actionIds: number[] }).actionIds);

  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("sends one frame's requests as one call and lands the answers in one update", async () => {
    fake.on("get_latest_progress_batch", answerFrom({ 1: 11, 3: 33 }));
    let updates = 0;
    const unsubscribe = useProgressStore.subscribe(() => updates++);
    const asked = [1, 2, 3, 2].map((id) => p().fetchLatestProgress(id));
    expect(fake.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(16);
    const [one, two, three, twoAgain] = await Promise.all(asked);
    unsubscribe();

    expect(batches()).toEqual([[1, 2, 3]]);
    expect(fake.argsOf("get_latest_progress")).toEqual([]);
    expect([one?.id, two, three?.id, twoAgain]).toEqual([11, null, 33, null]);
    expect(updates).toBe(1);
    expect(p().latestProgress[1]!.id).toBe(11);
    expect(p().latestProgress[2]).toBeNull();
    expect(p().latestProgress[3]!.id).toBe(33);
  });

  it("asks no second time for an id whose read is under way, and again once it has landed", async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const answer = answerFrom({ 5: 50 });
    fake.on("get_latest_progress_batch", async (args) => {
      await held;
      return answer(args);
    });
    const first = p().fetchLatestProgress(5);
    await vi.advanceTimersByTimeAsync(16);
    expect(batches()).toEqual([[5]]);
    const second = p().fetchLatestProgress(5);
    await vi.advanceTimersByTimeAsync(16);
    expect(batches()).toEqual([[5]]);
    release();
    expect((await first)?.id).toBe(50);
    expect((await second)?.id).toBe(50);

    const fresh = p().fetchLatestProgress(5);
    await vi.advanceTimersByTimeAsync(16);
    await fresh;
    expect(batches()).toEqual([[5], [5]]);
  });

  it("splits a frame of more than 500 requests into calls of at most 500", async () => {
    fake.on("get_latest_progress_batch", answerFrom({ 501: 7 }));
    const ids = Array.from({ length: 501 }, (_, i) => i + 1);
    const asked = Promise.all(ids.map((id) => p().fetchLatestProgress(id)));
    await vi.advanceTimersByTimeAsync(16);
    const answers = await asked;
    expect(batches().map((b) => b.length)).toEqual([500, 1]);
    expect(batches().flat()).toEqual(ids);
    expect(answers[500]?.id).toBe(7);
    expect(Object.keys(p().latestProgress)).toHaveLength(501);
  });

  it("rejects every request of a failed call and lets a later draw ask again", async () => {
    fake.on("get_latest_progress_batch", () => {
      throw "Database error: disk I/O error";
    });
    const failed = [p().fetchLatestProgress(8), p().fetchLatestProgress(9)].map((r) =>
      r.then(
        () => "resolved",
        (e: unknown) => e,
      ),
    );
    await vi.advanceTimersByTimeAsync(16);
    expect(await Promise.all(failed)).toEqual([
      "Database error: disk I/O error",
      "Database error: disk I/O error",
    ]);
    expect(p().latestProgress).toEqual({});

    fake.on("get_latest_progress_batch", answerFrom({ 9: 90 }));
    const again = p().fetchLatestProgress(9);
    await vi.advanceTimersByTimeAsync(16);
    expect((await again)?.id).toBe(90);
    expect(batches()).toEqual([[8, 9], [9]]);
    expect(p().latestProgress[9]!.id).toBe(90);
  });
});

describe("ReferenceStore and ReminderStore", () => {
  const ref = (id: number, title: string | null = null): ActionReference => ({
    id,
    action_id: 1,
    ref_type: "url",
    path: "https://example.org",
    title,
    created_at: "",
  });

  it("updates a reference in the list of the returned record's action", async () => {
    useReferenceStore.setState({ references: { 1: [ref(1), ref(2)] } });
    fake.on("update_reference", () => ref(2, "示例"));
    await useReferenceStore.getState().updateReference(2, { title: "示例" });
    expect(selectReferencesOf(1)(useReferenceStore.getState()).map((r) => r.title)).toEqual([null, "示例"]);
  });

  it("opens a reference by handing the whole record to the backend", async () => {
    fake.on("open_reference", () => null);
    await useReferenceStore.getState().openReference(ref(1));
    expect(fake.argsOf("open_reference")).toEqual([{ reference: ref(1) }]);
  });

  const reminderAt = (id: number, remind_at: string) => ({
    id,
    action_id: 1,
    remind_at,
    repeat_rule: null,
    is_active: true,
    last_triggered_at: null,
    created_at: "",
    custom_title: null,
  });

  it("places a created or moved reminder by its time, as the backend lists them", async () => {
    useReminderStore.setState({
      reminders: { 1: [reminderAt(1, "2025-01-15 09:00:00"), reminderAt(2, "2025-01-17 09:00:00")] },
    });
    const ids = () => useReminderStore.getState().reminders[1].map((r) => r.id);
    fake.on("create_reminder", () => reminderAt(3, "2025-01-16 08:00:00"));
    await useReminderStore.getState().createReminder(1, { remind_at: "2025-01-16 08:00:00" });
    expect(ids()).toEqual([1, 3, 2]);
    fake.on("create_reminder", () => reminderAt(4, "2025-01-15 09:00:00"));
    await useReminderStore.getState().createReminder(1, { remind_at: "2025-01-15 09:00:00" });
    expect(ids()).toEqual([1, 4, 3, 2]);
    fake.on("update_reminder", () => reminderAt(1, "2025-02-01 10:00:00"));
    await useReminderStore.getState().updateReminder(1, 1, { remind_at: "2025-02-01 10:00:00" });
    expect(ids()).toEqual([4, 3, 2, 1]);
  });

  it("keeps an action's reminders when a change is refused", async () => {
    const reminder = reminderAt(1, "2025-01-15 09:00:00");
    useReminderStore.setState({ reminders: { 1: [reminder] } });
    fake.on("update_reminder", () => {
      throw "Database error: Query returned no rows";
    });
    await expect(useReminderStore.getState().updateReminder(1, 1, { custom_title: "x" })).rejects.toMatch(
      /no rows/,
    );
    expect(useReminderStore.getState().reminders[1]).toEqual([reminder]);
  });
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

describe("AiConfigStore", () => {
  const ai = () => useAiConfigStore.getState();
  const config = { apiUrl: "http://127.0.0.1:1/v1", apiKey: "  ", modelName: "m" };

  it("resolves with the backend's failed test result and makes its own only for a rejected call", async () => {
    fake.on("test_ai_connection", () => ({ success: false, message: "连接失败: refused", modelInfo: null }));
    await expect(ai().testConnection()).resolves.toMatchObject({ message: "连接失败: refused" });
    fake.on("test_ai_connection", () => {
      throw "Command test_ai_connection not found";
    });
    await expect(ai().testConnection()).resolves.toEqual({
      success: false,
      message: "测试失败",
      modelInfo: null,
    });
    expect(ai()).toMatchObject({ isTesting: false, testResult: { message: "测试失败" } });
  });

  it("logs a failed load and keeps the config; logs and rethrows a failed save", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    fake.on("get_ai_config", () => config);
    await ai().loadConfig();
    expect(selectAiConfigured(ai())).toBe(false);
    fake.on("get_ai_config", () => {
      throw "Failed to open store: x";
    });
    await ai().loadConfig();
    expect(ai()).toMatchObject({ config, isLoading: false });
    fake.on("set_ai_config", () => {
      throw "Failed to save store: y";
    });
    await expect(ai().updateConfig({ ...config, apiKey: "k" })).rejects.toBe("Failed to save store: y");
    expect(ai().config).toBe(config);
    expect(errors.mock.calls.map((c) => c[0])).toEqual([
      "Failed to load AI config:",
      "Failed to update AI config:",
    ]);
  });

  it("counts a saved non-blank key as configured and forgets the old test result", async () => {
    useAiConfigStore.setState({ testResult: { success: true, message: "连接成功", modelInfo: "m" } });
    fake.on("set_ai_config", () => null);
    await ai().updateConfig({ ...config, apiKey: "sk-1" });
    expect(ai().testResult).toBeNull();
    expect(selectAiConfigured(ai())).toBe(true);
  });
});
