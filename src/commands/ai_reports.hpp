#pragma once
// Reports and the insight narrative written by the chat service: the one-shot report and the two
// streamed commands. Each does its checks and its database work first; a stream then runs as a
// task of its own and the command answers at once.
#include <string>

#include <boost/asio/awaitable.hpp>

#include "db/insights.hpp"
#include "error.hpp"
#include "record.hpp"
#include "app_handle.hpp"
#include "state.hpp"

namespace kelmora::commands {

struct GenerateReportInput {
    std::string reportType;  // "daily" or "weekly"
    std::string startDate;
    std::string endDate;
};
KELMORA_RECORD(GenerateReportInput, reportType, startDate, endDate)

struct StreamReportInput {
    std::string reportType;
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
