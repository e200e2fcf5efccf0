/*
 * Stores the reminders of actions and supplies the pass that fires them. That pass reads its work
 * with get_due_reminders and afterwards hands each fired record back to mark_reminder_triggered,
 * which compares it with the stored row before writing. Creating and updating both end in
 * get_reminder, so the caller receives the row as stored, column defaults included.
 */
#include "db/reminders.hpp"

#include "db/partial_update.hpp"

#include <string_view>

#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::reminders {
namespace {

// Rows are read by position into Reminder. kDueQuery spells out the same eight columns with a
// prefix, so a change here has to be repeated there.
constexpr std::string_view kColumns =
    "id, action_id, remind_at, repeat_rule, is_active, last_triggered_at, created_at, custom_title";

const std::string kSelectById =
    std::string("SELECT ").append(kColumns).append(" FROM reminders WHERE id = ?1");
const std::string kSelectByAction = std::string("SELECT ").append(kColumns).append(
    " FROM reminders WHERE action_id = ?1 ORDER BY remind_at ASC, id ASC");

// remind_at is compared as text with "YYYY-MM-DD HH:MM:SS", so it needs that same layout to sort
// correctly. The repeat rule is only tested for presence: a repeating reminder is returned on
// every call once its remind_at has passed, and whether it fires now is for the caller to decide.
constexpr const char* kDueQuery =
    "SELECT r.id, r.action_id, r.remind_at, r.repeat_rule, r.is_active, r.last_triggered_at, "
    "r.created_at, r.custom_title, a.title, a.project_id\n"
    "         FROM reminders r\n"
    "         JOIN actions a ON r.action_id = a.id\n"
    "         WHERE r.is_active = 1\n"
    "           AND r.remind_at <= datetime('now', 'localtime')\n"
    "           AND (r.last_triggered_at IS NULL OR r.repeat_rule IS NOT NULL)\n"
    "         ORDER BY r.remind_at ASC";

// The row must still be armed and hold the time, rule and last firing that the pass read.
#define KELMORA_UNCHANGED_ROW                                                        \
    " WHERE id = ?1 AND is_active = 1 AND remind_at = ?2 AND repeat_rule IS ?3 AND " \
    "last_triggered_at IS ?4"
// The rule and the last firing may be NULL, and NULL = NULL is not true in SQL; the comparison
// with IS lets a first firing or a one-shot still match its row.
constexpr const char* kMarkOneShot =
    "UPDATE reminders SET last_triggered_at = datetime('now', 'localtime'), "
    "is_active = 0" KELMORA_UNCHANGED_ROW;
constexpr const char* kMarkRepeating =
    "UPDATE reminders SET last_triggered_at = datetime('now', 'localtime')" KELMORA_UNCHANGED_ROW;
#undef KELMORA_UNCHANGED_ROW

sqlite::Result<DueReminder> read_due(const sqlite::Row& row) {
    DueReminder out;
    out.reminder = KELMORA_TRY(sqlite::read_record<Reminder>(row));
    // The eight Reminder columns take positions 0 to 7, so the title is 8 and the project 9.
    out.action_title = KELMORA_TRY(row.get<std::string>(8));
    out.project_id = KELMORA_TRY(row.get<std::optional<std::int64_t>>(9));
    return out;
}

}  // namespace

Result<Reminder> get_reminder(sqlite::Connection& c, std::int64_t id) {
    return sqlite::query_row(c, kSelectById, sqlite::read_record<Reminder>, id);
}

Result<Reminder> create_reminder(sqlite::Connection& c, std::int64_t action_id,
                                 const CreateReminderInput& input) {
    KELMORA_TRY(
        sqlite::exec(c,
                     "INSERT INTO reminders (action_id, remind_at, repeat_rule, custom_title) "
                     "VALUES (?1, ?2, ?3, ?4)",
                     action_id, input.remind_at, input.repeat_rule, input.custom_title));
    // The row id belongs to this connection, so no other insert may run on it between the two
    // statements.
    return get_reminder(c, c.last_insert_rowid());
}

Result<Reminder> update_reminder(sqlite::Connection& c, std::int64_t id,
                                 const UpdateReminderInput& input) {
    // The reminders table has no updated_at column to touch.
    PartialUpdate update("reminders", TouchUpdatedAt::No);
    update.set_given("remind_at = ?", input.remind_at);
    update.set_given("repeat_rule = ?", input.repeat_rule);
    // An empty title means the action's title is shown again.
    update.set_given_or_clear("custom_title = ?", input.custom_title);
    // A new time or rule arms the reminder again.
    if (input.remind_at || input.repeat_rule)
        update.also("is_active = 1, last_triggered_at = NULL");
    KELMORA_TRY(update.run(c, id));
    return get_reminder(c, id);
}

// Rows in reminder_logs keep the id of the deleted reminder, since that column has no foreign key.
Result<void> delete_reminder(sqlite::Connection& c, std::int64_t id) {
    return sqlite::exec(c, "DELETE FROM reminders WHERE id = ?1", id);
}

Result<std::vector<Reminder>> list_reminders(sqlite::Connection& c, std::int64_t action_id) {
    return sqlite::query_map(c, kSelectByAction, sqlite::read_record<Reminder>, action_id);
}

Result<std::vector<DueReminder>> get_due_reminders(sqlite::Connection& c) {
    return sqlite::query_map(c, kDueQuery, read_due);
}

Result<void> mark_reminder_triggered(sqlite::Connection& c, const Reminder& as_read) {
    // If the pass read 09:00 and the reminder was moved to 10:00 meanwhile, ?2 no longer matches,
    // no row changes and the reminder stays armed for 10:00.
    return sqlite::exec(c, as_read.repeat_rule ? kMarkRepeating : kMarkOneShot, as_read.id,
                        as_read.remind_at, as_read.repeat_rule, as_read.last_triggered_at);
}

}  // namespace kelmora::db::reminders
