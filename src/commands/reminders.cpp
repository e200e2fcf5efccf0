#include "commands/reminders.hpp"

namespace kelmora::commands {

namespace reminders = db::reminders;
namespace logs = db::reminder_logs;

Result<std::vector<reminders::Reminder>> list_reminders(const AppState& state,
                                                        std::int64_t action_id) {
    return with_connection(
        state, [&](sqlite::Connection& c) { return reminders::list_reminders(c, action_id); });
}

Result<reminders::Reminder> create_reminder(const AppState& state, std::int64_t action_id,
                                            reminders::CreateReminderInput input) {
    return with_transaction(state, [&](sqlite::Connection& c) {
        return reminders::create_reminder(c, action_id, input);
    });
}

Result<reminders::Reminder> update_reminder(const AppState& state, std::int64_t id,
                                            reminders::UpdateReminderInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return reminders::update_reminder(c, id, input); });
}

Result<void> delete_reminder(const AppState& state, std::int64_t id) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return reminders::delete_reminder(c, id); });
}

Result<logs::ReminderLogPage> list_reminder_logs(const AppState& state, std::int64_t page,
                                                 std::int64_t page_size,
                                                 std::optional<std::int64_t> project_id) {
    auto rows = with_connection(state, [&](sqlite::Connection& c) {
        return logs::list_reminder_logs(c, page, page_size, project_id);
    });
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
    return logs::make_page(std::move(*rows), page, page_size);
}

}  // namespace kelmora::commands
