/*
 * Appends rows to the reminder_logs table and reads them back in pages. Both list functions first
 * count the rows that match their filter, then read one page under the same filter, and return the
 * two together as LogRows. make_page turns that into the page record and works out has_more. Pages
 * count from 0, and the total fits the rows only if nothing writes between the two statements.
 */
#include "db/reminder_logs.hpp"

#include <string_view>

#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::reminder_logs {
namespace {

// Same order as the KELMORA_RECORD list of ReminderLog: rows are read by position, so a new column
// has to go at the same place in both.
constexpr std::string_view kColumns =
    "id, reminder_id, action_id, action_title, custom_title, project_id, triggered_at";

// One pass writes several rows within the same second: the id keeps the order stable across pages.
std::string select_page(std::string_view where_and_limit) {
    return std::string("SELECT ")
        .append(kColumns)
        .append(" FROM reminder_logs")
        .append(where_and_limit);
}

// The limit is ?1 here but ?2 in the two filtered texts, where the filter value comes first; the
// argument order of each query_map call follows its own text.
const std::string kPageAll = select_page(" ORDER BY triggered_at DESC, id DESC LIMIT ?1 OFFSET ?2");
const std::string kPageByProject =
    select_page(" WHERE project_id = ?1 ORDER BY triggered_at DESC, id DESC LIMIT ?2 OFFSET ?3");
const std::string kPageByAction =
    select_page(" WHERE action_id = ?1 ORDER BY triggered_at DESC, id DESC LIMIT ?2 OFFSET ?3");

// Signed overflow is undefined behaviour, while unsigned multiplication wraps modulo 2^64, so the
// product is formed unsigned and cast back.
std::int64_t wrap_mul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

}  // namespace

ReminderLogPage make_page(LogRows rows, std::int64_t page, std::int64_t page_size) {
    auto next = static_cast<std::int64_t>(static_cast<std::uint64_t>(page) + 1);
    // With 45 rows and a page size of 20, page 1 gives 40 < 45, so more follow, and page 2 gives
    // 60 < 45, so it is the last. A last page that is exactly full also ends the list: 40 rows at
    // page 1 give 40 < 40.
    bool has_more = wrap_mul(next, page_size) < rows.total;
    return {std::move(rows.logs), rows.total, page, page_size, has_more};
}

Result<void> insert_reminder_log(sqlite::Connection& c, std::optional<std::int64_t> reminder_id,
                                 std::int64_t action_id, const std::string& action_title,
                                 const std::optional<std::string>& custom_title,
                                 std::optional<std::int64_t> project_id) {
    // triggered_at is not listed, so the column default stamps the row with the local time of the
    // insert.
    return sqlite::exec(
        c,
        "INSERT INTO reminder_logs (reminder_id, action_id, action_title, custom_title, "
        "project_id)\n         VALUES (?1, ?2, ?3, ?4, ?5)",
        reminder_id, action_id, action_title, custom_title, project_id);
}

Result<LogRows> list_reminder_logs(sqlite::Connection& c, std::int64_t page, std::int64_t page_size,
                                   std::optional<std::int64_t> project_id) {
    LogRows out;
    // Page 2 with 20 rows a page skips 40 rows.
    auto offset = wrap_mul(page, page_size);
    if (project_id) {
        out.total = KELMORA_TRY(
            sqlite::query_row(c, "SELECT COUNT(*) FROM reminder_logs WHERE project_id = ?1",
                              sqlite::column<std::int64_t>(0), *project_id));
        out.logs = KELMORA_TRY(sqlite::query_map(
            c, kPageByProject, sqlite::read_record<ReminderLog>, *project_id, page_size, offset));
    } else {
        out.total = KELMORA_TRY(sqlite::query_row(c, "SELECT COUNT(*) FROM reminder_logs",
                                                  sqlite::column<std::int64_t>(0)));
        out.logs = KELMORA_TRY(
            sqlite::query_map(c, kPageAll, sqlite::read_record<ReminderLog>, page_size, offset));
    }
    return out;
}

Result<LogRows> list_reminder_logs_by_action(sqlite::Connection& c, std::int64_t action_id,
                                             std::int64_t page, std::int64_t page_size) {
    LogRows out;
    out.total =
        KELMORA_TRY(sqlite::query_row(c, "SELECT COUNT(*) FROM reminder_logs WHERE action_id = ?1",
                                      sqlite::column<std::int64_t>(0), action_id));
    out.logs = KELMORA_TRY(sqlite::query_map(c, kPageByAction, sqlite::read_record<ReminderLog>,
                                             action_id, page_size, wrap_mul(page, page_size)));
    return out;
}

}  // namespace kelmora::db::reminder_logs
