/*
 * Answers pages of the reminder log, either over all actions with an optional project or for one
 * action. Both commands read their rows through with_connection and then let make_page build the
 * answer from the rows and the same page numbers.
 */
#include "commands/reminders.hpp"

namespace kelmora::commands {

namespace reminders = db::reminders;
namespace logs = db::reminder_logs;

Result<logs::ReminderLogPage> list_reminder_logs(const AppState& state, std::int64_t page,
                                                 std::int64_t page_size,
                                                 std::optional<std::int64_t> project_id) {
    auto rows = with_connection(state, [&](sqlite::Connection& c) {
        return logs::list_reminder_logs(c, page, page_size, project_id);
    });
    // The error is moved across by hand because the rows and the page are different Result types.
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    return logs::make_page(std::move(*rows), page, page_size);
}

Result<logs::ReminderLogPage> list_reminder_logs_by_action(const AppState& state,
                                                           std::int64_t action_id,
                                                           std::int64_t page,
                                                           std::int64_t page_size) {
    auto rows = with_connection(state, [&](sqlite::Connection& c) {
        return logs::list_reminder_logs_by_action(c, action_id, page, page_size);
    });
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    // Built after with_connection has returned, from rows already held in memory.
    return logs::make_page(std::move(*rows), page, page_size);
}

}  // namespace kelmora::commands
