#pragma once
// What every AI command shares: the settings check, the client, the one-shot request frame and
// the streamed text answer with its session-tagged events.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "ai/client.hpp"
#include "ai/config.hpp"
#include "app_handle.hpp"
#include "error.hpp"
#include "event_table.hpp"
#include "record.hpp"

namespace kelmora::ai {

inline constexpr std::string_view kAiLogTarget = "kelmora_lib::ai::service";

// A client for one request, built from the settings as stored.
ChatClient build_ai_client(Runtime& runtime, const AiConfig& config, ClientOptions options = {});

// The settings when all three are filled in; otherwise "请先在设置中配置 AI". A load failure
// gives its own text.
Result<AiConfig> load_complete_config(const AppHandle& app);

// One one-shot request of a command: its prompts, limits and the log text of a failed send.
struct OneShot {
    std::string system;
    std::string user;
    std::uint32_t max_tokens = 0;
    std::optional<float> temperature;
    std::string_view failure_log;  // "[AI] 标题优化请求失败: " and the like
};

// Sends the request and answers the first choice's message content. Failures: "AI 请求失败: "
// and the client's text (logged first at level error with `failure_log`), or "AI 未返回有效内容"
// when there is no choice or the first has no content.
boost::asio::awaitable<Result<std::string>> run_one_shot(Runtime& runtime, const AiConfig& config,
                                                         const OneShot& shot,
                                                         const ClientOptions& options = {});

// A rewritten text without white space around it, without one leading label such as
// "优化后的标题：" and without one pair of enclosing double quotes (ASCII, or “ and ”).
std::string clean_ai_reply(std::string_view reply);

// Event payloads of the streams.
struct StreamTextPayload {
    std::string sessionId;
    std::string content;
};
KELMORA_RECORD(StreamTextPayload, sessionId, content)

struct StreamErrorPayload {
    std::string sessionId;
    std::string error;
};
KELMORA_RECORD(StreamErrorPayload, sessionId, error)

// The log texts of a stream's failures; each is followed by the client's text.
struct StreamLogTexts {
    std::string_view open;  // the client refused to open the stream
    std::string_view read;  // reading the stream failed
};
inline constexpr StreamLogTexts kReportStreamLogs{"[AI] 创建流式请求失败: ", "[AI] 流式接收出错: "};
inline constexpr StreamLogTexts kInsightStreamLogs{"[AI] 创建洞察流式请求失败: ",
                                                   "[AI] 洞察流式接收出错: "};

// One streamed text answer (a report or the insight narrative).
struct TextStream {
    AppHandle app;
    AiConfig config;
    std::string session_id;
    std::string system;
    std::string user;
    std::uint32_t max_tokens = 0;
    std::optional<float> temperature;
    StreamLogTexts logs;
    ClientOptions options;
};

// Emits "ai-report-chunk" for every piece of answer text, then exactly one "ai-report-done"
// (the whole text) or "ai-report-error" ("AI 请求失败: " when the stream could not be opened,
// "流式接收失败: " when reading it failed, each logged first).
boost::asio::awaitable<void> stream_text(TextStream task);
// Starts `stream_text` on the run time and returns at once.
void spawn_text_stream(TextStream task);

}  // namespace kelmora::ai
