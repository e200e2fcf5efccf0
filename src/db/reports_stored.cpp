// The stored report texts: one row per kind and period, kept by the page after a report or an
// insight narrative has finished.
#include <chrono>
#include <ctime>
#include <string_view>

#include "db/reports.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"
#include "base/uuid.hpp"

namespace kelmora::db::reports {

namespace {

// These three columns are also the conflict target of the upsert, which SQLite accepts only if a
// unique index covers exactly them. That index is what limits this query to one row.
constexpr std::string_view kGet =
    "SELECT id, report_type, start_date, end_date, content, created_at\n"
    "         FROM ai_reports\n"
    "         WHERE report_type = ?1 AND start_date = ?2 AND end_date = ?3";

// A second save of the same kind and period keeps the row and its first id.
constexpr std::string_view kUpsert =
    "INSERT INTO ai_reports (id, report_type, start_date, end_date, content, created_at)\n"
    "         VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
    "         ON CONFLICT(report_type, start_date, end_date) DO UPDATE SET\n"
    "            content = excluded.content,\n"
    "            created_at = excluded.created_at";

// Listings never carry the bodies.
constexpr std::string_view kList =
    "SELECT id, report_type, start_date, end_date, '', created_at\n"
    "         FROM ai_reports\n"
    "         WHERE report_type = ?1\n"
    "         ORDER BY start_date DESC\n"
    "         LIMIT ?2";

// gmtime_r fills the local tm instead of a shared static one, so concurrent calls do not disturb
// each other. The text has 20 characters for a four-digit year, such as 2024-05-01T08:30:00Z, and
// fits the buffer.
std::string utc_now_text() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(buf, n);
}

}  // namespace

// No matching row gives an empty optional, not an error.
Result<std::optional<AiReport>> get_report(sqlite::Connection& c, const std::string& report_type,
                                           const std::string& start_date,
                                           const std::string& end_date) {
    return KELMORA_TRY(sqlite::query_optional(c, kGet, sqlite::read_record<AiReport>, report_type,
                                              start_date, end_date));
}

// A new id is passed on every save, but on a conflict only the content and time are updated and
// that id is dropped. The row is therefore read back, so that the caller gets the id that is
// really stored.
Result<AiReport> save_report(sqlite::Connection& c, const SaveReportInput& input) {
    KELMORA_TRY(sqlite::exec(c, kUpsert, new_uuid_v4(), input.reportType, input.startDate,
                             input.endDate, input.content, utc_now_text()));
    auto saved = KELMORA_TRY(get_report(c, input.reportType, input.startDate, input.endDate));
    // After a successful write the row can be absent only if something removed it before the read.
    if (!saved)
        return std::unexpected(AppError::other("保存报告后查询失败"));
    return std::move(*saved);
}

// The empty text in kList holds the fifth place, so created_at still lands in its own field. A
// limit of 0 gives no rows, and reports with the same start date come in no set order.
Result<std::vector<AiReport>> list_reports(sqlite::Connection& c, const std::string& report_type,
                                           std::int32_t limit) {
    return KELMORA_TRY(
        sqlite::query_map(c, kList, sqlite::read_record<AiReport>, report_type, limit));
}

}  // namespace kelmora::db::reports
