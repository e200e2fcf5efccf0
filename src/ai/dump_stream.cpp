#include "ai/dump_stream.hpp"

#include <functional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "ai/json_repair.hpp"
#include "ai/prompts.hpp"
#include "ai/service.hpp"
#include "commands/url_title.hpp"
#include "log.hpp"
#include "runtime.hpp"
#include "util.hpp"

namespace kelmora::ai {

namespace {

// What has been sent of one stream.
class ItemSender {
  public:
    ItemSender(const DumpStream& task) : task_(task) {}  // NOLINT
    std::uint64_t sent() const { return sent_; }
    // Sends the items at positions sent() .. end - 1.
    void send_up_to(const std::vector<ParsedAction>& items, std::uint64_t end) {
        for (std::uint64_t i = sent_; i < end; ++i)
            emit_event(task_.app, kDumpItemEvent,
                       DumpParseItemPayload{task_.session_id, items[i], i});
        sent_ = std::max(sent_, end);
    }

  private:
    const DumpStream& task_;
    std::uint64_t sent_ = 0;
};

// The answer so far as a list: leading white space and an opening fence dropped, the rest
// repaired; nullopt while it does not read.
std::optional<std::vector<ParsedAction>> read_partial(std::string_view buffer) {
    std::string_view trimmed = commands::url_title::trim_unicode_space(buffer);
    std::string_view text = buffer.substr(static_cast<std::size_t>(trimmed.data() - buffer.data()));
    if (trimmed.empty())
        text = {};
    if (text.starts_with("```json"))
        text.remove_prefix(7);
    else if (text.starts_with("```"))
        text.remove_prefix(3);
    auto items = parse_parsed_actions(repair_json(text));
    if (!items)
        return std::nullopt;
    return std::move(*items);
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

boost::asio::awaitable<void> stream_dump_parse(DumpStream task) {
    log::info(kAiLogTarget, cat("[AI] 倾倒解析流式开始, sessionId=", task.session_id,
                                ", text=", utf8_prefix(task.context.text, 50)));
    auto client = build_ai_client(task.app.runtime(), task.config, task.options);
    const auto request = chat_request(
        task.config.modelName, std::string(DUMP_PARSE_SYSTEM_PROMPT),
        build_dump_parse_prompt(task.context.text, task.context.projects, task.context.persons,
                                task.context.today),
        2000, 0.3f);
    log::info(kAiLogTarget, "[AI] 倾倒解析流式请求已构建, 准备发送到 API");

    std::string buffer;
    ItemSender sender(task);
    const std::function<void()> on_open = [] {
        log::info(kAiLogTarget, "[AI] 倾倒解析流式连接已建立");
    };
    const std::function<void(std::string_view)> on_text = [&](std::string_view piece) {
        buffer += piece;
        auto items = read_partial(buffer);
        if (!items)
            return;
        // The last item read may still be being written; it waits for one after it.
        std::uint64_t complete = items->empty() ? 0 : items->size() - 1;
        sender.send_up_to(*items, complete);
    };
    auto outcome = co_await client.create_stream(request, on_text, &on_open);
    if (outcome.end == StreamEnd::Refused) {
        log::error(kAiLogTarget, cat("[AI] 创建倾倒解析流式请求失败: ", outcome.error));
        emit_event(task.app, kDumpErrorEvent,
                   StreamErrorPayload{task.session_id, cat("AI 请求失败: ", outcome.error)});
        co_return;
    }
    if (outcome.end == StreamEnd::Failed) {
        log::error(kAiLogTarget, cat("[AI] 倾倒解析流式接收出错: ", outcome.error));
        emit_event(task.app, kDumpErrorEvent,
                   StreamErrorPayload{task.session_id, cat("流式接收失败: ", outcome.error)});
        co_return;
    }

    log::info(kAiLogTarget, cat("[AI] 倾倒解析流式接收完毕, buffer长度=", buffer.size(),
                                ", 已发送", sender.sent(), "条"));
    std::string repaired = repair_json(strip_json_fence(buffer));
    log::info(kAiLogTarget, cat("[AI] 倾倒解析最终修复结果: ", utf8_prefix(repaired, 200)));
    auto items = parse_parsed_actions(repaired);
    if (!items) {
        log::error(kAiLogTarget, cat("[AI] 倾倒解析最终 JSON 解析失败: ", items.error(),
                                     ", 原始内容: ", buffer));
        emit_event(task.app, kDumpErrorEvent,
                   StreamErrorPayload{task.session_id,
                                      cat("AI 返回的内容无法解析为 JSON: ", items.error())});
        co_return;
    }
    std::uint64_t n = items->size();
    log::info(kAiLogTarget, cat("[AI] 倾倒解析最终解析成功, 共", n, "条, 待发送",
                                n > sender.sent() ? n - sender.sent() : 0, "条"));
    sender.send_up_to(*items, n);
    emit_event(task.app, kDumpDoneEvent, DumpParseDonePayload{task.session_id, n});
}

void spawn_dump_parse_stream(DumpStream task) {
    Runtime& runtime = task.app.runtime();
    boost::asio::co_spawn(runtime.io(), stream_dump_parse(std::move(task)),
                          boost::asio::detached);
}

}  // namespace kelmora::ai
