import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { resetReminderStore, useReminderStore } from "./reminder_store";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetReminderStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("ReminderStore", () => {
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
