// Reminders and their trigger log.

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
