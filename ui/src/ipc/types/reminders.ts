// Reminders, their trigger log and the event the reminder loop sends.

// remind_at local "YYYY-MM-DD HH:MM:SS"; repeat_rule the JSON text of a RepeatRule, or null for a
// one-shot reminder.
export type { Reminder } from "../command_results";

export type RepeatRule =
  | { type: "daily" }
  | { type: "weekdays" }
  | { type: "weekly" }
  | { type: "interval"; days: number }
  | { type: "custom_weekly"; days: number[] };

export type { CreateReminderInput } from "../command_records";

export type { UpdateReminderInput } from "../command_records";

// triggered_at local "YYYY-MM-DD HH:MM:SS".
export type { ReminderLog, ReminderLogPage } from "../command_results";

export interface ReminderTriggeredPayload {
  reminder_id: number;
  action_id: number;
  action_title: string;
  custom_title?: string | null;
}
