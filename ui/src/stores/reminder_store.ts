// Reminders per action.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { CreateReminderInput, Reminder, UpdateReminderInput } from "@/ipc";
import { EMPTY_LIST, loadPerAction, removeById, replaceById, withEntry } from "./records";

export interface ReminderState {
  reminders: Record<number, Reminder[]>;
  loading: Record<number, boolean>;
  fetchReminders(actionId: number): Promise<Reminder[]>;
  createReminder(actionId: number, input: CreateReminderInput): Promise<Reminder>;
  updateReminder(actionId: number, id: number, input: UpdateReminderInput): Promise<Reminder>;
  deleteReminder(actionId: number, id: number): Promise<void>;
  // Reads again the reminders held of the given actions (of every action held, for none): the
  // backend changed them by itself (switched off with a finished action, moved on or spent by a
  // firing).
  refreshReminders(actionIds: readonly number[]): Promise<void>;
}

const initialState = { reminders: {} as Record<number, Reminder[]>, loading: {} as Record<number, boolean> };

// The backend lists an action's reminders by time, then by id; a created or moved reminder takes
// that place at once, so the chips do not change order at the next fetch.
const byTime = (a: Reminder, b: Reminder) =>
  a.remind_at < b.remind_at ? -1 : a.remind_at > b.remind_at ? 1 : a.id - b.id;
const inTimeOrder = (list: Reminder[]) => list.slice().sort(byTime);

export const useReminderStore = create<ReminderState>()((set, get) => ({
  ...initialState,

  fetchReminders: (actionId) => loadPerAction(set, "reminders", actionId, () => ipc.listReminders(actionId)),

  async createReminder(actionId, input) {
    const reminder = await ipc.createReminder(actionId, input);
    set((s) => ({
      reminders: withEntry(s.reminders, actionId, inTimeOrder([...(s.reminders[actionId] ?? []), reminder])),
    }));
    return reminder;
  },

  async updateReminder(actionId, id, input) {
    const reminder = await ipc.updateReminder(id, input);
    set((s) => ({
      reminders: withEntry(
        s.reminders,
        actionId,
        inTimeOrder(replaceById(s.reminders[actionId] ?? [], reminder)),
      ),
    }));
    return reminder;
  },

  async deleteReminder(actionId, id) {
    await ipc.deleteReminder(id);
    set((s) => ({
      reminders: withEntry(s.reminders, actionId, removeById(s.reminders[actionId] ?? [], id)),
    }));
  },

  async refreshReminders(actionIds) {
    const held = get().reminders;
    const ids = actionIds.length > 0 ? actionIds : Object.keys(held).map(Number);
    const reads = ids.filter((id) => held[id] !== undefined).map((id) => get().fetchReminders(id));
    const failed = (await Promise.allSettled(reads)).find((r) => r.status === "rejected");
    if (failed) console.error("Failed to read the reminders again:", failed.reason);
  },
}));

export function resetReminderStore(): void {
  useReminderStore.setState({ ...initialState });
}

export const selectRemindersOf =
  (actionId: number) =>
  (s: Pick<ReminderState, "reminders">): readonly Reminder[] =>
    s.reminders[actionId] ?? EMPTY_LIST;
