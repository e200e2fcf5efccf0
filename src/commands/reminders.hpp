/*
 * Declares the paged reads of the reminder log, by project or by action.
 */
#pragma once
// Reminders of an action and the trigger history.
#include <cstdint>
#include <optional>
#include <vector>

#include "db/reminder_logs.hpp"
#include "db/reminders.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

// An absent `project_id` is handed on to the query as absent, not replaced by a default.
Result<db::reminder_logs::ReminderLogPage> list_reminder_logs(
    const AppState& state, std::int64_t page, std::int64_t page_size,
    std::optional<std::int64_t> project_id);
// Takes the action's id first, then the page and its size, all of the same type, so swapped
// arguments still compile.
Result<db::reminder_logs::ReminderLogPage> list_reminder_logs_by_action(const AppState& state,
                                                                        std::int64_t action_id,
                                                                        std::int64_t page,
                                                                        std::int64_t page_size);

}  // namespace kelmora::commands
