#pragma once
// Stored reports and the insight statistics: database work only, under the database lock.
#include <vector>

#include "db/insights.hpp"
#include "db/reports.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

// The lock error of the report and insight commands: "Lock error: 获取数据库锁失败: ..."
inline constexpr const char* kReportLockPrefix = "获取数据库锁失败: ";

Result<db::reports::AiReport> save_ai_report(const AppState& state,
                                             db::reports::SaveReportInput input);
// JSON null when that kind and period was never saved.
Result<std::optional<db::reports::AiReport>> get_ai_report(const AppState& state,
                                                           db::reports::GetReportInput input);
// At most `limit` (10 when absent) of one kind, newest period first, without their texts.
Result<std::vector<db::reports::AiReport>> list_ai_reports(const AppState& state,
                                                           db::reports::ListReportsInput input);

// The statistics of today's local date.
Result<db::insights::InsightSummary> compute_insights(const AppState& state);

}  // namespace kelmora::commands
