/*
 * Saves and reads stored reports and computes the insight summary. Saving runs in a transaction,
 * the reads use a plain connection, and all four pass kReportLockPrefix along, so that their lock
 * errors read alike.
 */
#include "commands/reports.hpp"

#include "base/local_time.hpp"

namespace kelmora::commands {

namespace {
// Stands in only for an absent limit; a limit of 0 or below is passed on as given.
constexpr std::int32_t kDefaultListLimit = 10;
}  // namespace

Result<db::reports::AiReport> save_ai_report(const AppState& state,
                                             db::reports::SaveReportInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::reports::save_report(c, input); },
        kReportLockPrefix);
}

Result<std::optional<db::reports::AiReport>> get_ai_report(const AppState& state,
                                                           db::reports::GetReportInput input) {
    return with_connection(
        state,
        [&](sqlite::Connection& c) {
            return db::reports::get_report(c, input.reportType, input.startDate, input.endDate);
        },
        kReportLockPrefix);
}

Result<std::vector<db::reports::AiReport>> list_ai_reports(const AppState& state,
                                                           db::reports::ListReportsInput input) {
    return with_connection(
        state,
        [&](sqlite::Connection& c) {
            return db::reports::list_reports(c, input.reportType,
                                             input.limit.value_or(kDefaultListLimit));
        },
        kReportLockPrefix);
}

Result<db::insights::InsightSummary> compute_insights(const AppState& state) {
    // Taken once, before the connection is asked for, so the whole summary works from one date
    // even if midnight passes meanwhile.
    const std::string today = local_date_today();
    return with_connection(
        state,
        [&](sqlite::Connection& c) { return db::insights::compute_insight_summary(c, today); },
        kReportLockPrefix);
}

}  // namespace kelmora::commands
