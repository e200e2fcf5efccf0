import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { progress } from "./fake_records";
import {
  resetProgressStore,
  selectProgressLoadingOf,
  selectProgressOf,
  useProgressStore,
} from "./progress_store";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetProgressStore();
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

  it("puts a new entry in its date's place, first among its date, as the backend lists it", async () => {
    useProgressStore.setState({
      progress: {
        1: [
          progress({ id: 1, action_id: 1, occurred_at: "2025-01-10" }),
          progress({ id: 2, action_id: 1, occurred_at: "2025-01-05" }),
        ],
      },
    });
    const cases = [
      { created: { id: 3, occurred_at: "2025-01-05" }, order: [1, 3, 2], latest: 1 },
      { created: { id: 4, occurred_at: "2025-01-01" }, order: [1, 3, 2, 4], latest: 1 },
      { created: { id: 5, occurred_at: "2025-02-01" }, order: [5, 1, 3, 2, 4], latest: 5 },
    ];
    for (const { created, order, latest } of cases) {
      fake.on("create_progress", () => progress({ ...created, action_id: 1 }));
      await p().createProgress(1, { content: "记一笔" });
      expect(p().progress[1].map((e) => e.id)).toEqual(order);
      expect(p().latestProgress[1]!.id).toBe(latest);
    }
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
    await p().uploadImage(1, 5, new Uint8Array([1, 2, 3]), null);
    expect(fake.argsOf("upload_progress_image")).toEqual([
      { progressId: 5, imageData: new Uint8Array([1, 2, 3]), originalName: null },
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
