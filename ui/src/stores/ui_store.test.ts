import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { resetActionStore, useActionStore } from "./action_store";
import { action } from "./fake_records";
import { versionedLocalStorage } from "./persistence";
import { createUiStore, type PersistedUiState, UI_STORAGE_KEY } from "./ui_store";

// A local storage of the web view's kind, held in memory.
class MemoryStorage implements Storage {
  data = new Map<string, string>();
  get length() {
    return this.data.size;
  }
  clear() {
    this.data.clear();
  }
  getItem(k: string) {
    return this.data.get(k) ?? null;
  }
  key(i: number) {
    return [...this.data.keys()][i] ?? null;
  }
  removeItem(k: string) {
    this.data.delete(k);
  }
  setItem(k: string, v: string) {
    this.data.set(k, v);
  }
}

let fake: FakeShell;
let storage: MemoryStorage;
const NOW = new Date("2025-01-15T20:00:00Z").getTime();
const newStore = () => createUiStore(versionedLocalStorage<PersistedUiState>(0, () => storage));
const stored = () => JSON.parse(storage.getItem(UI_STORAGE_KEY)!);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  fake = new FakeShell();
  fake.install();
  storage = new MemoryStorage();
  resetActionStore();
});
afterEach(() => {
  vi.useRealTimers();
  delete (globalThis as { window?: unknown }).window;
});

describe('persistence under "kelmora-ui"', () => {
  it("writes the seven persisted fields in order with version 0 after any change", () => {
    const ui = newStore();
    ui.getState().setQuickCaptureOpen(true);
    expect(storage.getItem(UI_STORAGE_KEY)).toBe(
      '{"state":{"sidebarCollapsed":false,"pomodoroState":"idle","pomodoroPreset":"25/5","pomodoroEndTime":null,' +
        '"sessionActionIds":[],"projectsViewMode":"grouped","projectsShowCompleted":false},"version":0}',
    );
  });

  it("restores a running break on reload, with the dialog and the panel closed", () => {
    const first = newStore();
    first.getState().startPomodoro("45/10");
    first.getState().startBreak();
    first.getState().setQuickCaptureOpen(true);
    first.getState().openDetailPanel(3);
    first.getState().setProjectsViewMode("flat");

    const again = newStore().getState();
    expect(again).toMatchObject({
      pomodoroState: "breaking",
      pomodoroEndTime: NOW + 600_000,
      pomodoroPreset: "45/10",
      projectsViewMode: "flat",
      quickCaptureOpen: false,
      detailPanelOpen: false,
      detailActionId: null,
    });
  });

  it.each([
    { name: "another version", text: '{"state":{"pomodoroState":"working"},"version":1}' },
    { name: "no version", text: '{"state":{"pomodoroState":"working"}}' },
    { name: "unreadable JSON", text: '{"state":' },
  ])("ignores a record with $name", ({ text }) => {
    storage.setItem(UI_STORAGE_KEY, text);
    expect(newStore().getState().pomodoroState).toBe("idle");
  });

  it("merges a partial record over the initial values and takes no unpersisted field", () => {
    storage.setItem(
      UI_STORAGE_KEY,
      '{"state":{"projectsShowCompleted":true,"quickCaptureOpen":true},"version":0}',
    );
    const s = newStore().getState();
    expect(s.projectsShowCompleted).toBe(true);
    expect(s.pomodoroPreset).toBe("25/5");
    expect(s.quickCaptureOpen).toBe(false);
  });

  it("works in memory when the storage refuses", () => {
    storage.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
    const ui = newStore();
    ui.getState().setSidebarCollapsed(true);
    expect(ui.getState().sidebarCollapsed).toBe(true);
  });
});

describe("pomodoro", () => {
  it("starts with the preset's work minutes, then breaks, then the next round", () => {
    const ui = newStore();
    ui.getState().startPomodoro("45/10");
    expect(ui.getState()).toMatchObject({ pomodoroState: "working", pomodoroEndTime: NOW + 2_700_000 });
    expect(fake.analytics()).toEqual([["focus_mode_started", { duration_minutes: 45 }]]);
    vi.advanceTimersByTime(1000);
    ui.getState().startBreak();
    expect(ui.getState()).toMatchObject({ pomodoroState: "breaking", pomodoroEndTime: NOW + 1000 + 600_000 });
    ui.getState().finishBreak();
    expect(ui.getState()).toMatchObject({ pomodoroState: "breaking", pomodoroEndTime: null });
    ui.getState().startNextRound();
    expect(ui.getState()).toMatchObject({
      pomodoroState: "working",
      pomodoroEndTime: NOW + 1000 + 2_700_000,
    });
    ui.getState().endPomodoro();
    expect(ui.getState()).toMatchObject({
      pomodoroState: "idle",
      pomodoroEndTime: null,
      pomodoroPreset: "45/10",
    });
    expect(fake.analytics()).toHaveLength(1);
  });

  it("builds the session from kept open ids, then today's focus actions and doing actions", () => {
    useActionStore.setState({
      actions: [
        action({ id: 1, status: "doing" }),
        action({ id: 2, focus_slot: "mit1", focus_date: "2025-01-15" }),
        action({ id: 3, focus_slot: "mit2", focus_date: "2025-01-14" }),
        action({ id: 4, status: "done", focus_slot: "mit3", focus_date: "2025-01-15" }),
        action({ id: 5, status: "ready" }),
        action({ id: 6, status: "dropped" }),
      ],
    });
    const ui = newStore();
    ui.setState({ sessionActionIds: [5, 6, 99, 2] });
    ui.getState().startPomodoro("25/5");
    expect(ui.getState().sessionActionIds).toEqual([5, 2, 1]);
  });

  it("adds a subtask's parent to the session, once", () => {
    useActionStore.setState({
      actions: [action({ id: 1 })],
      subtasks: { 1: [action({ id: 10, parent_id: 1 }), action({ id: 11, parent_id: 1 })] },
    });
    const ui = newStore();
    ui.getState().addSessionAction(10);
    ui.getState().addSessionAction(11);
    ui.getState().addSessionAction(1);
    ui.getState().addSessionAction(42);
    expect(ui.getState().sessionActionIds).toEqual([1, 42]);
    ui.getState().removeSessionAction(1);
    expect(ui.getState().sessionActionIds).toEqual([42]);
    ui.getState().clearSessionActions();
    expect(ui.getState().sessionActionIds).toEqual([]);
  });
});

describe("detail panel", () => {
  it("walks into subtasks and back out, closing the panel past the first action", () => {
    const ui = newStore();
    ui.getState().openDetailPanel(3);
    ui.getState().toggleDetailFullscreen();
    ui.getState().navigateToSubtask(7);
    ui.getState().navigateToSubtask(9);
    expect(ui.getState()).toMatchObject({
      detailActionId: 9,
      detailNavigationStack: [3, 7],
      detailFullscreen: true,
    });
    const shown = [];
    for (let i = 0; i < 3; i++) {
      ui.getState().navigateBack();
      shown.push(ui.getState().detailActionId);
    }
    expect(shown).toEqual([7, 3, null]);
    expect(ui.getState().detailPanelOpen).toBe(false);
  });

  it("opening and closing reset the back stack and the fullscreen flag", () => {
    const ui = newStore();
    ui.getState().openDetailPanel(1);
    ui.getState().navigateToSubtask(2);
    ui.getState().toggleDetailFullscreen();
    ui.getState().openDetailPanel(5);
    expect(ui.getState()).toMatchObject({
      detailActionId: 5,
      detailNavigationStack: [],
      detailFullscreen: false,
    });
    ui.getState().toggleDetailFullscreen();
    ui.getState().closeDetailPanel();
    expect(ui.getState()).toMatchObject({
      detailPanelOpen: false,
      detailActionId: null,
      detailNavigationStack: [],
      detailFullscreen: false,
    });
  });
});

it("pushes nothing onto the back stack when no action is shown", () => {
  const ui = newStore();
  ui.getState().navigateToSubtask(4);
  expect(ui.getState()).toMatchObject({ detailActionId: 4, detailNavigationStack: [] });
  expect(stored().state).not.toHaveProperty("detailActionId");
});
