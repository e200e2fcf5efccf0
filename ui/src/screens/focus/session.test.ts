import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { action } from "@/stores/fake_records";
import { resetActionStore, useActionStore, useUiStore } from "@/stores";
import { TICK_MS, startCountdown } from "./countdown";
import {
  addToSession,
  endSession,
  onPhaseEnd,
  removeFromSession,
  sessionCandidates,
  sessionEntries,
} from "./session";

const NOW = new Date("2025-01-15T20:00:00Z").getTime();
const MIN = 60_000;
let fake: FakeShell;
let permitted: boolean | "fails";
const beep = vi.fn();

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  fake = new FakeShell();
  fake.install();
  permitted = true;
  fake.on("plugin:notification|is_permission_granted", () => {
    if (permitted === "fails") throw "no notification service";
    return permitted;
  });
  fake.on("plugin:notification|notify", () => null);
  beep.mockClear();
  resetActionStore();
  useUiStore.setState({
    pomodoroState: "idle",
    pomodoroPreset: "25/5",
    pomodoroEndTime: null,
    sessionActionIds: [],
  });
});
afterEach(() => {
  vi.useRealTimers();
  delete (globalThis as { window?: unknown }).window;
});

const ui = () => useUiStore.getState();
const notifications = () =>
  fake.argsOf("plugin:notification|notify").map((a) => (a as { options: unknown }).options);

// What the focus page does: a countdown to the stored end time whose time-up runs the phase end;
// a new end time replaces the countdown.
function mountCountdown() {
  let stop: (() => void) | null = null;
  let shownEnd: number | null = null;
  const sync = () => {
    const end = ui().pomodoroEndTime;
    if (end === shownEnd) return;
    stop?.();
    stop = null;
    shownEnd = end;
    if (end !== null)
      stop = startCountdown(
        end,
        () => {},
        () => void onPhaseEnd(beep),
      );
  };
  const unsubscribe = useUiStore.subscribe(sync);
  sync();
  return () => {
    unsubscribe();
    stop?.();
  };
}

describe("the countdown", () => {
  it("ticks once a second with the remaining time and fires once, on the first tick at zero", () => {
    const ticks: number[] = [];
    const up = vi.fn();
    startCountdown(NOW + 2500, (r) => ticks.push(r), up);
    vi.advanceTimersByTime(10 * TICK_MS);
    expect(ticks).toEqual([1500, 500, 0]);
    expect(up).toHaveBeenCalledTimes(1);
  });

  it("starting at zero fires after the first tick, not at once; a stopped countdown never fires", () => {
    const up = vi.fn();
    startCountdown(NOW - 60_000, () => {}, up);
    expect(up).not.toHaveBeenCalled();
    vi.advanceTimersByTime(TICK_MS);
    expect(up).toHaveBeenCalledTimes(1);

    const never = vi.fn();
    const stop = startCountdown(NOW + 500, () => {}, never);
    stop();
    vi.advanceTimersByTime(5 * TICK_MS);
    expect(never).not.toHaveBeenCalled();
  });
});

describe("a pomodoro session", () => {
  it.each([
    { preset: "25/5", work: 25, rest: 5 },
    { preset: "45/10", work: 45, rest: 10 },
    { preset: "50/10", work: 50, rest: 10 },
  ])("$preset: work, beep and notice, break, beep and notice, break over", async ({ preset, work, rest }) => {
    ui().startPomodoro(preset);
    const unmount = mountCountdown();
    expect(ui().pomodoroEndTime).toBe(NOW + work * MIN);

    await vi.advanceTimersByTimeAsync(work * MIN - TICK_MS);
    expect(ui().pomodoroState).toBe("working");
    await vi.advanceTimersByTimeAsync(TICK_MS);
    expect(ui()).toMatchObject({ pomodoroState: "breaking", pomodoroEndTime: NOW + (work + rest) * MIN });
    expect(beep).toHaveBeenCalledTimes(1);
    expect(notifications()).toEqual([{ title: "番茄时间到！", body: "休息一下吧" }]);

    await vi.advanceTimersByTimeAsync(rest * MIN);
    expect(ui()).toMatchObject({ pomodoroState: "breaking", pomodoroEndTime: null });
    expect(beep).toHaveBeenCalledTimes(2);
    expect(notifications()[1]).toEqual({ title: "休息结束", body: "准备好开始下一轮了吗？" });

    // Nothing more happens by itself: no automatic next round.
    await vi.advanceTimersByTimeAsync(60 * MIN);
    expect(ui().pomodoroState).toBe("breaking");
    ui().startNextRound();
    expect(ui()).toMatchObject({
      pomodoroState: "working",
      pomodoroEndTime: NOW + (work + rest + 60) * MIN + work * MIN,
    });
    unmount();
    expect(fake.analytics()).toEqual([["focus_mode_started", { duration_minutes: work }]]);
  });

  it("skipping the break starts the next work phase at once, without a beep", async () => {
    ui().startPomodoro("25/5");
    const unmount = mountCountdown();
    await vi.advanceTimersByTimeAsync(25 * MIN);
    expect(ui().pomodoroState).toBe("breaking");
    await vi.advanceTimersByTimeAsync(2 * MIN);
    ui().startNextRound();
    expect(ui()).toMatchObject({ pomodoroState: "working", pomodoroEndTime: NOW + 27 * MIN + 25 * MIN });
    expect(beep).toHaveBeenCalledTimes(1);
    // The old break's countdown is gone: nothing fires at its end.
    await vi.advanceTimersByTimeAsync(3 * MIN);
    expect(ui().pomodoroState).toBe("working");
    unmount();
  });

  it("pausing (leaving the page) keeps the phase; on return it ends one tick later with a full break", async () => {
    ui().startPomodoro("25/5");
    let unmount = mountCountdown();
    await vi.advanceTimersByTimeAsync(10 * MIN);
    unmount();
    await vi.advanceTimersByTimeAsync(40 * MIN);
    expect(ui()).toMatchObject({ pomodoroState: "working", pomodoroEndTime: NOW + 25 * MIN });
    unmount = mountCountdown();
    await vi.advanceTimersByTimeAsync(TICK_MS);
    expect(ui()).toMatchObject({
      pomodoroState: "breaking",
      pomodoroEndTime: NOW + 50 * MIN + TICK_MS + 5 * MIN,
    });
    unmount();
  });

  it.each([
    { name: "denied", value: false as const },
    { name: "the query fails", value: "fails" as const },
  ])("changes the phase without a notification when $name", async ({ value }) => {
    permitted = value;
    ui().startPomodoro("25/5");
    const unmount = mountCountdown();
    await vi.advanceTimersByTimeAsync(25 * MIN);
    expect(ui().pomodoroState).toBe("breaking");
    expect(beep).toHaveBeenCalledTimes(1);
    expect(notifications()).toEqual([]);
    unmount();
  });

  it("ending counts the preset's work minutes though the phase did not finish; the list stays", () => {
    ui().startPomodoro("45/10");
    useUiStore.setState({ sessionActionIds: [4, 5] });
    endSession();
    expect(ui()).toMatchObject({ pomodoroState: "idle", pomodoroEndTime: null, sessionActionIds: [4, 5] });
    expect(fake.analytics()).toEqual([
      ["focus_mode_started", { duration_minutes: 45 }],
      ["focus_mode_completed", { duration_minutes: 45 }],
    ]);
  });
});

describe("the session's actions", () => {
  const statusCalls = () => fake.argsOf("change_action_status");
  const answerStatus = () =>
    fake.on("change_action_status", (a) => {
      const { id, input } = a as { id: number; input: { status: string } };
      return { ...useActionStore.getState().actions.find((x) => x.id === id), status: input.status };
    });

  it("adding a ready action starts it; a waiting one stays waiting; a failure adds nothing", async () => {
    answerStatus();
    useActionStore.setState({
      actions: [
        action({ id: 1, status: "ready" }),
        action({ id: 2, status: "waiting" }),
        action({ id: 3, status: "ready" }),
      ],
    });
    await addToSession(useActionStore.getState().actions[0]);
    await addToSession(useActionStore.getState().actions[1]);
    expect(statusCalls()).toEqual([{ id: 1, input: { status: "doing" } }]);
    expect(useActionStore.getState().actions.map((a) => a.status)).toEqual(["doing", "waiting", "ready"]);
    fake.on("change_action_status", () => {
      throw "Database error: locked";
    });
    await expect(addToSession(useActionStore.getState().actions[2])).rejects.toBe("Database error: locked");
    expect(ui().sessionActionIds).toEqual([1, 2]);
  });

  it("removing a doing entry sets it back to ready; other statuses change nothing; a failure keeps it", async () => {
    answerStatus();
    useActionStore.setState({
      actions: [action({ id: 1, status: "doing" }), action({ id: 2, status: "waiting" })],
    });
    useUiStore.setState({ sessionActionIds: [1, 2] });
    await removeFromSession(useActionStore.getState().actions[1]);
    expect(statusCalls()).toEqual([]);
    fake.on("change_action_status", () => {
      throw "Not found: action 1";
    });
    await expect(removeFromSession(useActionStore.getState().actions[0])).rejects.toBe("Not found: action 1");
    expect(ui().sessionActionIds).toEqual([1]);
    answerStatus();
    await removeFromSession(useActionStore.getState().actions[0]);
    expect(ui().sessionActionIds).toEqual([]);
    expect(useActionStore.getState().actions[0].status).toBe("ready");
  });

  it("shows session ids that are loaded top-level actions, with their subtasks but the dropped", () => {
    const actions = [action({ id: 1, status: "done" }), action({ id: 2 })];
    const subtasks = {
      2: [
        action({ id: 20, parent_id: 2, status: "done" }),
        action({ id: 21, parent_id: 2, status: "dropped" }),
      ],
    };
    const shown = sessionEntries([2, 99, 1], actions, subtasks);
    expect(shown.map((e) => [e.action.id, e.subtasks.map((s) => s.id)])).toEqual([
      [2, [20]],
      [1, []],
    ]);
  });

  it("offers the actionable actions not in the session, searched in titles and subtask titles", () => {
    const entry = (id: number, title: string, subs: string[] = []) => ({
      action: action({ id, title }),
      subtasks: subs.map((t, i) => action({ id: id * 10 + i, title: t, parent_id: id })),
    });
    const entries = [
      entry(1, "Write Report"),
      entry(2, "Plan", ["call the Printer"]),
      entry(3, "Report bugs"),
    ];
    const ids = (search: string, session: number[] = []) =>
      sessionCandidates(entries, session, search).map((e) => e.action.id);
    expect(ids("")).toEqual([1, 2, 3]);
    expect(ids("   ")).toEqual([1, 2, 3]);
    expect(ids("report", [3])).toEqual([1]);
    expect(ids("PRINTER")).toEqual([2]);
    // The text is not trimmed: its trailing blank must match too.
    expect(ids("report ")).toEqual([3]);
  });
});
