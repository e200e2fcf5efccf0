#pragma once
// The trigger history: one row per firing of a reminder, read in pages, newest first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::reminder_logs {

struct ReminderLog {
    std::int64_t id = 0;
    std::optional<std::int64_t> reminder_id;  // the row outlives its reminder
    std::int64_t action_id = 0;
    std::string action_title;  // copies taken at the firing
    std::optional<std::string> custom_title;
    std::optional<std::int64_t> project_id;
    std::string triggered_at;  // local time of the insert
};
KELMORA_RECORD(ReminderLog, id, reminder_id, action_id, action_title, custom_title, project_id,
               triggered_at)

struct ReminderLogPage {
    std::vector<ReminderLog> logs;
    std::int64_t total = 0;  // rows matching the filter, over all pages
    std::int64_t page = 0;
    std::int64_t page_size = 0;
    bool has_more = false;
};
KELMORA_RECORD(ReminderLogPage, logs, total, page, page_size, has_more)

// One page of rows and the count of all matching rows, read under one lock hold.
struct LogRows {
    std::vector<ReminderLog> logs;
    std::int64_t total = 0;
};

Result<void> insert_reminder_log(sqlite::Connection& c, std::optional<std::int64_t> reminder_id,
                                 std::int64_t action_id, const std::string& action_title,
                                 const std::optional<std::string>& custom_title,
                                 std::optional<std::int64_t> project_id);
// All rows, or only those of one project.
Result<LogRows> list_reminder_logs(sqlite::Connection& c, std::int64_t page, std::int64_t page_size,
                                   std::optional<std::int64_t> project_id);
Result<LogRows> list_reminder_logs_by_action(sqlite::Connection& c, std::int64_t action_id,
                                             std::int64_t page, std::int64_t page_size);

// The page record; has_more (and the offset of the reads) wrap in 64-bit arithmetic instead
// of overflowing.
ReminderLogPage make_page(LogRows rows, std::int64_t page, std::int64_t page_size);

}  // namespace kelmora::db::reminder_logs
