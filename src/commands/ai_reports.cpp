/*
 * Builds prompts from database figures and has the chat service write the text, either awaited as
 * one reply or streamed by a separate task. Settings are loaded first and the figures are
 * collected after them, so a failure in either is returned before a prompt exists. The two report
 * commands share that preparation, while the insight command follows the same order with its own
 * summary. The one-shot path waits for the reply and trims it; the streamed paths move what they
 * need into a task, start it and return.
 */
#include "commands/ai_reports.hpp"

#include <boost/describe/enum_to_string.hpp>

#include "ai/insight_prompt.hpp"
#include "ai/report_prompt.hpp"
#include "ai/service.hpp"
#include "base/local_time.hpp"
#include "base/utf8.hpp"
#include "commands/reports.hpp"
#include "db/reports.hpp"
#include "runtime.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace {

constexpr std::uint32_t kReportMaxTokens = 2000;
constexpr std::uint32_t kInsightMaxTokens = 800;
constexpr float kTemperature = 0.5f;

// The settings, then the period's data under the lock: the first failure wins, and nothing has
// been sent.
Result<std::pair<ai::AiConfig, db::reports::ReportData>> prepare_report(const AppHandle& app,
                                                                        const AppState& state,
                                                                        ReportType report_type,
                                                                        const std::string& start,
                                                                        const std::string& end) {
    auto config = KELMORA_TRY(ai::load_complete_config(app));
    // The enumerator's own name becomes the type text, so ReportType::weekly is passed on as
    // "weekly"; renaming an enumerator would change what the data collection receives. The empty
    // string is the fallback for a value outside the enum.
    const std::string type = boost::describe::enum_to_string(report_type, "");
    auto data = KELMORA_TRY(with_connection(
        state,
        [&](sqlite::Connection& c) {
            return db::reports::collect_report_data(c, type, start, end);
        },
        kReportLockPrefix));
    return std::pair{std::move(config), std::move(data)};
}

}  // namespace

// The pointer is unnamed and never read: its type alone selects this overload for ReportType.
std::string kelmora_enum_refusal(const ReportType*, std::string_view text) {
    return AppError::invalid_input(cat("不支持的报告类型: ", text)).text();
}

// The body starts when the awaitable is awaited, so `state` must still exist then; it is not used
// after the suspension. `app` and `input` are held by value in the coroutine frame.
boost::asio::awaitable<Result<std::string>> ai_generate_report(AppHandle app,
                                                               const AppState& state,
                                                               GenerateReportInput input) {
    auto prepared = prepare_report(app, state, input.reportType, input.startDate, input.endDate);
    if (!prepared)
        co_return std::unexpected(std::move(prepared.error()));
    // These names refer into `prepared`, which lives in the coroutine frame, so `config` stays
    // valid while the request is awaited.
    auto& [config, data] = *prepared;
    const ai::OneShot shot{ai::prompts::build_report_system_prompt(data.report_type),
                           ai::prompts::build_report_prompt(data), kReportMaxTokens, kTemperature,
                           "[AI] 报告生成请求失败: "};
    // Named, not a default argument: a temporary inside the co_await expression would be
    // destroyed twice by g++ 12.
    const ai::ClientOptions options;
    Runtime& runtime = app.runtime();
    auto reply = co_await ai::run_one_shot(runtime, config, shot, options);
    if (!reply)
        co_return std::unexpected(std::move(reply.error()));
    co_return std::string(trim_unicode_space(*reply));
}

Result<void> ai_generate_report_stream(AppHandle app, const AppState& state,
                                       StreamReportInput input) {
    auto [config, data] =
        KELMORA_TRY(prepare_report(app, state, input.reportType, input.startDate, input.endDate));
    // The fields are filled by position, so their order must match ai::TextStream. `data` is only
    // read here, which lets both prompts be built from it after `config` and the session id have
    // been moved.
    ai::TextStream task{app,
                        std::move(config),
                        std::move(input.sessionId),
                        ai::prompts::build_report_system_prompt(data.report_type),
                        ai::prompts::build_report_prompt(data),
                        kReportMaxTokens,
                        kTemperature,
                        ai::kReportStreamLogs,
                        {}};
    // The command does not wait for the task, so a failure after this point cannot appear in this
    // Result.
    ai::spawn_text_stream(std::move(task));
    return {};
}

Result<db::insights::InsightSummary> ai_generate_insights_stream(AppHandle app,
                                                                 const AppState& state,
                                                                 std::string sessionId) {
    auto config = KELMORA_TRY(ai::load_complete_config(app));
    // The date is taken once, before the lock, and the whole summary is computed for that one day
    // even if midnight passes meanwhile.
    const std::string today = local_date_today();
    auto summary = KELMORA_TRY(with_connection(
        state,
        [&](sqlite::Connection& c) { return db::insights::compute_insight_summary(c, today); },
        kReportLockPrefix));
    // The task writes from its own copy; the answer carries the same figures.
    ai::TextStream task{app,
                        std::move(config),
                        std::move(sessionId),
                        std::string(ai::prompts::kInsightSystemPrompt),
                        ai::prompts::build_insight_prompt(summary),
                        kInsightMaxTokens,
                        kTemperature,
                        ai::kInsightStreamLogs,
                        {}};
    ai::spawn_text_stream(std::move(task));
    return summary;
}

}  // namespace kelmora::commands
