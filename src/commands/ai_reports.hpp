#pragma once
// Reports and the insight narrative written by the chat service: the one-shot report and the two
// streamed commands. Each does its checks and its database work first; a stream then runs as a
// task of its own and the command answers at once.
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "db/insights.hpp"
#include "error.hpp"
#include "record.hpp"
#include "app_handle.hpp"
#include "state.hpp"

namespace kelmora::commands {

// The reports the chat service writes. Any other text is refused as
// "Invalid input: 不支持的报告类型: <text>", and only a string is read.
enum class ReportType { daily, weekly };
BOOST_DESCRIBE_ENUM(ReportType, daily, weekly)
std::string kelmora_enum_refusal(const ReportType*, std::string_view text);

struct GenerateReportInput {
    ReportType reportType;
    std::string startDate;
    std::string endDate;
};
KELMORA_RECORD(GenerateReportInput, reportType, startDate, endDate)

struct StreamReportInput {
    ReportType reportType;
    std::string startDate;
    std::string endDate;
    std::string sessionId;
};
KELMORA_RECORD(StreamReportInput, reportType, startDate, endDate, sessionId)

// The whole report text, trimmed.
boost::asio::awaitable<Result<std::string>> ai_generate_report(AppHandle app,
                                                               const AppState& state,
                                                               GenerateReportInput input);
// Answers null once the stream has started; the text follows as "ai-report-*" events.
Result<void> ai_generate_report_stream(AppHandle app, const AppState& state,
                                       StreamReportInput input);
// Answers today's statistics once the narrative's stream has started.
Result<db::insights::InsightSummary> ai_generate_insights_stream(AppHandle app,
                                                                 const AppState& state,
                                                                 std::string sessionId);

}  // namespace kelmora::commands
