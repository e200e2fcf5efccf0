#pragma once
// The reminders of actions: the records, their store functions and the due query of the
// reminder pass.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::reminders {

struct Reminder {
    std::int64_t id = 0;
    std::int64_t action_id = 0;
    std::string remind_at;                   // local "YYYY-MM-DD HH:MM:SS", stored as received
    std::optional<std::string> repeat_rule;  // none: a one-shot
    bool is_active = true;
    std::optional<std::string> last_triggered_at;  // local time of the last firing
    std::string created_at;
    std::optional<std::string> custom_title;
};
KELMORA_RECORD(Reminder, id, action_id, remind_at, repeat_rule, is_active, last_triggered_at,
               created_at, custom_title)

struct CreateReminderInput {
    std::string remind_at;
    std::optional<std::string> repeat_rule;
    std::optional<std::string> custom_title;
};
KELMORA_RECORD(CreateReminderInput, remind_at, repeat_rule, custom_title)

// An absent or null field keeps its column.
struct UpdateReminderInput {
    std::optional<std::string> remind_at;
    std::optional<std::string> repeat_rule;
    std::optional<std::string> custom_title;
};
KELMORA_RECORD(UpdateReminderInput, remind_at, repeat_rule, custom_title)

// One row of the due query: the reminder and its action's title and project.
struct DueReminder {
    Reminder reminder;
    std::string action_title;
    std::optional<std::int64_t> project_id;
};

Result<Reminder> get_reminder(sqlite::Connection& c, std::int64_t id);
Result<Reminder> create_reminder(sqlite::Connection& c, std::int64_t action_id,
                                 const CreateReminderInput& input);
// A new time or rule re-arms the reminder; a new title alone does not.
Result<Reminder> update_reminder(sqlite::Connection& c, std::int64_t id,
                                 const UpdateReminderInput& input);
Result<void> delete_reminder(sqlite::Connection& c, std::int64_t id);
Result<std::vector<Reminder>> list_reminders(sqlite::Connection& c, std::int64_t action_id);

// Armed reminders whose first time has come and that never fired or repeat, by remind_at.
Result<std::vector<DueReminder>> get_due_reminders(sqlite::Connection& c);
// Marks a fired reminder (a one-shot is switched off), but only while its row still holds the
// values the pass read: a reminder re-armed in the meantime keeps its new state.
Result<void> mark_reminder_triggered(sqlite::Connection& c, const Reminder& as_read);

}  // namespace kelmora::db::reminders
