// Reminders and their trigger log.
import { invoke } from "../shell";
import type { CreateReminderInput, Reminder, ReminderLogPage, UpdateReminderInput } from "../types";

export const listReminders = (actionId: number): Promise<Reminder[]> =>
  invoke("list_reminders", { actionId });
export const createReminder = (actionId: number, input: CreateReminderInput): Promise<Reminder> =>
  invoke("create_reminder", { actionId, input });
export const updateReminder = (id: number, input: UpdateReminderInput): Promise<Reminder> =>
  invoke("update_reminder", { id, input });
export const deleteReminder = (id: number): Promise<null> => invoke("delete_reminder", { id });
// projectId absent: the logs of every project.
export const listReminderLogs = (
  page: number,
  pageSize: number,
  projectId?: number,
): Promise<ReminderLogPage> => invoke("list_reminder_logs", { page, pageSize, projectId });
export const listReminderLogsByAction = (
  actionId: number,
  page: number,
  pageSize: number,
): Promise<ReminderLogPage> => invoke("list_reminder_logs_by_action", { actionId, page, pageSize });
