// Reminders, their trigger log and the event the reminder loop sends.

export interface Reminder {
  id: number;
  action_id: number;
  // Local "YYYY-MM-DD HH:MM:SS".
  remind_at: string;
  // The JSON text of a RepeatRule, or null for a one-shot reminder.
  repeat_rule: string | null;
  is_active: boolean;
  last_triggered_at: string | null;
  created_at: string;
  custom_title: string | null;
}

export type RepeatRule =
  | { type: "daily" }
  | { type: "weekdays" }
  | { type: "weekly" }
  | { type: "interval"; days: number }
  | { type: "custom_weekly"; days: number[] };

export type { CreateReminderInput } from "../command_records";

export type { UpdateReminderInput } from "../command_records";

export interface ReminderLog {
  id: number;
  reminder_id: number | null;
  action_id: number;
  action_title: string;
  custom_title: string | null;
  project_id: number | null;
  // Local "YYYY-MM-DD HH:MM:SS".
  triggered_at: string;
}

export interface ReminderLogPage {
  logs: ReminderLog[];
  total: number;
  page: number;
  page_size: number;
  has_more: boolean;
}

export interface ReminderTriggeredPayload {
  reminder_id: number;
  action_id: number;
  action_title: string;
  custom_title?: string | null;
}
