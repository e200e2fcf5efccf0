/*
 * Carries AI requests from stored settings to an answer, in two forms. A one-shot request waits
 * for the whole reply and returns its text or an error. A streamed one reports through events:
 * pieces of text go out as they arrive, merged while an earlier chunk is still waiting, and a
 * final event carries the whole text or the error. Both build a fresh client per request and write
 * client failures to the log before reporting them.
 */
#include "ai/service.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "base/utf8.hpp"
#include "log.hpp"
#include "runtime.hpp"
#include "shell/shell.hpp"
#include "util.hpp"

namespace kelmora::ai {

// Takes only the address and key from the settings; the model name travels in the request instead.
ChatClient build_ai_client(Runtime& runtime, const AiConfig& config, ClientOptions options) {
    return ChatClient(runtime, config.apiUrl, config.apiKey, std::move(options));
}

// Gives callers one error type for two cases: settings that cannot be loaded keep their own text,
// while loaded but incomplete ones get the fixed hint to configure the AI first.
Result<AiConfig> load_complete_config(const AppHandle& app) {
    auto config = load_ai_config(app);
    if (!config)
        return std::unexpected(AppError::other(std::move(config.error())));
    if (!is_complete(*config))
        return std::unexpected(AppError::other(std::string(kConfigureFirst)));
    return std::move(*config);
}

// The parameters are references held across the wait, so the caller must keep them alive until the
// result is there. Awaiting the call directly does that, even for the default options.
boost::asio::awaitable<Result<std::string>> run_one_shot(Runtime& runtime, const AiConfig& config,
                                                         const OneShot& shot,
                                                         const ClientOptions& options) {
    auto client = build_ai_client(runtime, config, options);
    const auto request =
        chat_request(config.modelName, shot.system, shot.user, shot.max_tokens, shot.temperature);
    auto reply = co_await client.create(request);
    if (!reply) {
        log::error(kAiLogTarget, cat(shot.failure_log, reply.error()));
        co_return std::unexpected(AppError::other(cat("AI 请求失败: ", reply.error())));
    }
    // Checked in this order because the content belongs to the first choice. Content that is
    // present but empty passes and is returned as an empty text.
    if (!reply->has_choice || !reply->content)
        co_return std::unexpected(AppError::other("AI 未返回有效内容"));
    co_return std::move(*reply->content);
}

std::string clean_ai_reply(std::string_view reply) {
    static constexpr std::string_view kLabels[] = {
        "优化后的任务标题：", "优化后的任务标题:", "优化后的标题：", "优化后的标题:",
        "优化后的备注：",     "优化后的备注:",     "优化后：",       "优化后:",
        "优化标题：",         "优化标题:",         "优化备注：",     "优化备注:",
    };
    // Space is trimmed again after each removal, since a label or quote may hide more. The label
    // goes first because quotes usually follow it: 优化后的标题：“修复登录” ends as 修复登录.
    std::string_view text = trim_unicode_space(reply);
    for (auto label : kLabels) {
        if (text.starts_with(label)) {
            text = trim_unicode_space(text.substr(label.size()));
            // Stops after one label, so a text that itself begins with such words keeps them.
            break;
        }
    }
    constexpr std::string_view kOpen = "\u201C", kClose = "\u201D";
    // The length test keeps a lone quote mark, which is both first and last character, from being
    // taken for a pair; the length minus 2 would then wrap around. The curly marks take three
    // bytes each in UTF-8, hence the sizes in the other branch.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = trim_unicode_space(text.substr(1, text.size() - 2));
    else if (text.size() >= kOpen.size() + kClose.size() && text.starts_with(kOpen) &&
             text.ends_with(kClose))
        text = trim_unicode_space(
            text.substr(kOpen.size(), text.size() - kOpen.size() - kClose.size()));
    return std::string(text);
}

namespace {

// The text of a stream that has not yet left for the page. A service can send pieces far faster
// than the window hands events to the page (each is a call into the web process); while one chunk
// waits to leave, the pieces after it join that chunk instead of becoming events of their own.
struct UnsentText {
    std::mutex mutex;
    std::string text;
    // True from the moment an event is requested until its payload is made; guarded by the mutex
    // together with the text.
    bool chunk_waiting = false;
};

void send_piece(const TextStream& task, const std::shared_ptr<UnsentText>& unsent,
                std::string_view piece) {
    {
        // The lock covers only this block. It must be free before the event is requested, because
        // the payload function takes the same mutex and would deadlock if it ran within that call.
        std::lock_guard lock(unsent->mutex);
        unsent->text += piece;
        if (unsent->chunk_waiting)
            return;
        unsent->chunk_waiting = true;
    }
    // The payload is made when the event leaves, not now: if "a" is waiting and "b" and "c"
    // arrive, one chunk carries "abc". The function owns a share of the text and a copy of the
    // session id, so it may run after the stream has ended.
    emit_event_made(task.app, events::kAiReportChunk, [unsent, session = task.session_id] {
        std::lock_guard lock(unsent->mutex);
        // Clearing the flag and taking the text under one lock means a later piece either is in
        // this chunk or requests a new one; none is left behind.
        unsent->chunk_waiting = false;
        return StreamTextPayload{session, std::exchange(unsent->text, {})};
    });
}

}  // namespace

// The task is taken by value so that the coroutine owns it: a detached run has no caller that
// would keep it alive.
boost::asio::awaitable<void> stream_text(TextStream task) {
    auto client = build_ai_client(task.app.runtime(), task.config, task.options);
    const auto request = chat_request(task.config.modelName, task.system, task.user,
                                      task.max_tokens, task.temperature);
    // Collects the whole answer for the final event, apart from the unsent text, which is emptied
    // chunk by chunk.
    std::string buffer;
    auto unsent = std::make_shared<UnsentText>();
    // Captures by reference, which holds because these locals live in the coroutine's frame for as
    // long as the client is awaited.
    const std::function<void(std::string_view)> on_text = [&](std::string_view piece) {
        buffer += piece;
        send_piece(task, unsent, piece);
    };
    auto outcome = co_await client.create_stream(request, on_text);
    switch (outcome.end) {
        case StreamEnd::Finished:
        case StreamEnd::Stopped:  // not asked for here
            emit_event(task.app, events::kAiReportDone,
                       StreamTextPayload{task.session_id, std::move(buffer)});
            break;
        // Refused and Failed differ in log text and message, so a stream that never opened can be
        // told from one that broke off. Text received before a break is not repeated in the error
        // event.
        case StreamEnd::Refused:
            log::error(kAiLogTarget, cat(task.logs.open, outcome.error));
            emit_event(task.app, events::kAiReportError,
                       StreamErrorPayload{task.session_id, cat("AI 请求失败: ", outcome.error)});
            break;
        case StreamEnd::Failed:
            log::error(kAiLogTarget, cat(task.logs.read, outcome.error));
            emit_event(task.app, events::kAiReportError,
                       StreamErrorPayload{task.session_id, cat("流式接收失败: ", outcome.error)});
            break;
    }
}

void spawn_text_stream(TextStream task) {
    // Fetched before the task is moved away: within a single call the order of evaluating
    // arguments is not fixed, and the handle could already be moved from.
    Runtime& runtime = task.app.runtime();
    boost::asio::co_spawn(runtime.io(), stream_text(std::move(task)), boost::asio::detached);
}

}  // namespace kelmora::ai
