// Reminders and their trigger log.
import { invoke } from "../shell";
import type { CreateReminderInput, Reminder, ReminderLogPage, UpdateReminderInput } from "../types";

export const listReminders = (actionId: number) => invoke<Reminder[]>("list_reminders", { actionId });
export const createReminder = (actionId: number, input: CreateReminderInput) =>
  invoke<Reminder>("create_reminder", { actionId, input });
export const updateReminder = (id: number, input: UpdateReminderInput) =>
  invoke<Reminder>("update_reminder", { id, input });
export const deleteReminder = (id: number) => invoke<null>("delete_reminder", { id });
// projectId absent: the logs of every project.
export const listReminderLogs = (page: number, pageSize: number, projectId?: number) =>
  invoke<ReminderLogPage>("list_reminder_logs", { page, pageSize, projectId });
export const listReminderLogsByAction = (actionId: number, page: number, pageSize: number) =>
  invoke<ReminderLogPage>("list_reminder_logs_by_action", { actionId, page, pageSize });
