/*
 * Turns a model's streamed answer into task-item events while it is still arriving.
 * stream_dump_parse hands each piece of text to a DumpAnswerReader, whose scan() walks the bytes
 * through a small state machine, decodes an element when its last bracket closes and lets add()
 * release it once another element has begun. When the stream ends, the whole text is repaired and
 * parsed afresh, and that result supplies the items not yet sent and the total. The two readings
 * are joined only by position: the count of items sent is the index where the final list is taken
 * up.
 */
#include "ai/dump_stream.hpp"

#include <functional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "ai/json_repair.hpp"
#include "ai/prompts.hpp"
#include "ai/service.hpp"
#include "base/utf8.hpp"
#include "log.hpp"
#include "runtime.hpp"
#include "util.hpp"

namespace kelmora::ai {

namespace {

bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// With three elements begun and all three closed, ready is 2: two items are returned and the third
// stays in complete_ until a fourth begins. If none does, the final reading sends it.
std::vector<ParsedAction> DumpAnswerReader::add(std::string_view piece) {
    buffer_ += piece;
    scan();
    // The last element begun may still be being written; the items before it are complete.
    std::uint64_t ready = begun_ == 0 ? 0 : begun_ - 1;
    std::vector<ParsedAction> out;
    // A text that no longer reads as a list sends nothing more, this piece's items included.
    if (stage_ == Stage::Broken)
        complete_.clear();
    // The empty check matters after a break, when complete_ was just cleared while ready may still
    // exceed taken_.
    while (taken_ < ready && !complete_.empty()) {
        out.push_back(std::move(complete_.front()));
        complete_.erase(complete_.begin());
        ++taken_;
    }
    return out;
}

// Leading white space (Unicode's), then "```json" or "```" or nothing; false while the text so
// far cannot tell which.
bool DumpAnswerReader::lead() {
    std::string_view rest = std::string_view(buffer_).substr(at_);
    std::string_view trimmed = trim_unicode_space(rest);
    if (trimmed.empty()) {
        at_ = buffer_.size();
        return false;
    }
    // This distance needs trimmed to be a view into buffer_. The move is kept even when false is
    // returned below, so the next call resumes at the first character that is not white space.
    at_ += static_cast<std::size_t>(trimmed.data() - rest.data());
    rest = std::string_view(buffer_).substr(at_);
    // A character whose bytes have not all come may still be white space.
    auto lead_byte = static_cast<unsigned char>(rest.front());
    std::size_t length = utf8_lead_length(lead_byte);
    if (rest.size() < length)
        return false;
    constexpr std::string_view kJsonFence = "```json";
    // "```" alone must wait, since "json" may follow. With a line break after it, it can no longer
    // become the long fence and counts as the short one.
    if (rest.size() < kJsonFence.size() && kJsonFence.starts_with(rest))
        return false;
    if (rest.starts_with(kJsonFence))
        at_ += kJsonFence.size();
    else if (rest.starts_with("```"))
        at_ += 3;
    return true;
}

void DumpAnswerReader::element_closed(std::size_t end) {
    // Read as the only element of a list, so that it meets the same reader in the same depth.
    std::string one = "[";
    one.append(buffer_, element_start_, end - element_start_);
    one += ']';
    auto items = parse_parsed_actions(one);
    if (!items) {
        stage_ = Stage::Broken;
        return;
    }
    complete_.push_back(std::move(items->front()));
    stage_ = Stage::AfterElement;
}

// All progress is kept in members, so a piece may end anywhere, even between a backslash and the
// character it escapes.
void DumpAnswerReader::scan() {
    if (stage_ == Stage::Lead) {
        if (!lead())
            return;
        stage_ = Stage::BeforeArray;
    }
    for (; at_ < buffer_.size() && stage_ != Stage::Broken; ++at_) {
        char c = buffer_[at_];
        switch (stage_) {
            case Stage::BeforeArray:
                if (!is_json_space(c))
                    stage_ = c == '[' ? Stage::BeforeElement : Stage::Broken;
                break;
            case Stage::BeforeElement:
                if (is_json_space(c))
                    break;
                if (c == '{' || c == '[') {
                    open_.assign(1, c);
                    element_start_ = at_;
                    ++begun_;
                    stage_ = Stage::InElement;
                } else {
                    // "]" closes an empty list, with nothing to send; after a comma it is no
                    // element, as nothing else is.
                    stage_ = begun_ == 0 && c == ']' ? Stage::Closed : Stage::Broken;
                }
                break;
            case Stage::InElement:
                // Brackets inside a string are text and must not touch open_. escaped_ covers a
                // single character, so a quote after one backslash stays in the string, while a
                // quote after two ends it.
                if (in_string_) {
                    if (escaped_)
                        escaped_ = false;
                    else if (c == '\\')
                        escaped_ = true;
                    else if (c == '"')
                        in_string_ = false;
                } else if (c == '"') {
                    in_string_ = true;
                } else if (c == '{' || c == '[') {
                    open_.push_back(c);
                } else if (c == '}' || c == ']') {
                    // open_ is not empty here: an element starts with one bracket, and the stage
                    // changes as soon as the last is popped.
                    if (open_.back() != (c == '}' ? '{' : '[')) {
                        stage_ = Stage::Broken;
                        break;
                    }
                    open_.pop_back();
                    if (open_.empty())
                        element_closed(at_ + 1);
                }
                break;
            case Stage::AfterElement:
                if (c == ',')
                    stage_ = Stage::BeforeElement;
                else if (c == ']')
                    stage_ = Stage::Closed;
                else if (!is_json_space(c))
                    stage_ = Stage::Broken;
                break;
            // The three backticks must stand side by side: after one or two, any other character
            // breaks the text, white space included, and so does a fourth.
            case Stage::Closed:
                // Only white space may follow the list, and one closing fence.
                if (c == '`' && fence_ < 3 && (fence_ == 0 || buffer_[at_ - 1] == '`'))
                    ++fence_;
                else if (!is_json_space(c) || fence_ == 1 || fence_ == 2)
                    stage_ = Stage::Broken;
                break;
            case Stage::Lead:
            case Stage::Broken:
                break;
        }
    }
}

// task is taken by value so that it lives in the coroutine's frame, where the callbacks refer to
// it across the wait. Each return path emits one error event or one done event; items sent before
// an error are not taken back.
boost::asio::awaitable<void> stream_dump_parse(DumpStream task) {
    log::info(kAiLogTarget, cat("[AI] 倾倒解析流式开始, sessionId=", task.session_id,
                                ", text=", utf8_prefix(task.context.text, 50)));
    auto client = build_ai_client(task.app.runtime(), task.config, task.options);
    const auto request =
        chat_request(task.config.modelName, std::string(DUMP_PARSE_SYSTEM_PROMPT),
                     build_dump_parse_prompt(task.context.text, task.context.projects,
                                             task.context.persons, task.context.today),
                     2000, 0.3f);
    log::info(kAiLogTarget, "[AI] 倾倒解析流式请求已构建, 准备发送到 API");

    DumpAnswerReader reader;
    std::uint64_t sent = 0;
    // sent is both count and next index, shared by the streaming callback and the final loop, so
    // the indexes run on from 0 without a gap.
    auto send = [&](const ParsedAction& item) {
        emit_event(task.app, events::kDumpParseItem, DumpParseItemPayload{task.session_id, item, sent});
        ++sent;
    };
    const std::function<void()> on_open = [] {
        log::info(kAiLogTarget, "[AI] 倾倒解析流式连接已建立");
    };
    const std::function<void(std::string_view)> on_text = [&](std::string_view piece) {
        for (const auto& item : reader.add(piece)) send(item);
    };
    // An answer that can no longer be a list is not read to its end: the final reading of what
    // came tells why.
    const std::function<bool()> keep_reading = [&] { return !reader.broken(); };
    auto outcome = co_await client.create_stream(request, on_text, &on_open, &keep_reading);
    if (outcome.end == StreamEnd::Refused) {
        log::error(kAiLogTarget, cat("[AI] 创建倾倒解析流式请求失败: ", outcome.error));
        emit_event(task.app, events::kDumpParseError,
                   StreamErrorPayload{task.session_id, cat("AI 请求失败: ", outcome.error)});
        co_return;
    }
    if (outcome.end == StreamEnd::Failed) {
        log::error(kAiLogTarget, cat("[AI] 倾倒解析流式接收出错: ", outcome.error));
        emit_event(task.app, events::kDumpParseError,
                   StreamErrorPayload{task.session_id, cat("流式接收失败: ", outcome.error)});
        co_return;
    }

    const std::string& buffer = reader.text();
    log::info(kAiLogTarget,
              cat("[AI] 倾倒解析流式接收完毕, buffer长度=", buffer.size(), ", 已发送", sent, "条"));
    std::string repaired = repair_json(strip_json_fence(buffer));
    // The answer may repeat the key the service was given.
    const auto masked = [&](std::string_view text) { return mask_api_key(text, task.config.apiKey); };
    // The key is masked before the text is cut, as a key cut through the middle could no longer be
    // matched whole.
    log::info(kAiLogTarget,
              cat("[AI] 倾倒解析最终修复结果: ", utf8_prefix(masked(repaired), 200)));
    auto items = parse_parsed_actions(repaired);
    if (!items) {
        log::error(kAiLogTarget, cat("[AI] 倾倒解析最终 JSON 解析失败: ", masked(items.error()),
                                     ", 原始内容: ", masked(buffer)));
        emit_event(task.app, events::kDumpParseError,
                   StreamErrorPayload{task.session_id,
                                      cat("AI 返回的内容无法解析为 JSON: ", masked(items.error()))});
        co_return;
    }
    std::uint64_t n = items->size();
    // The final list may be shorter than what was sent, and the unsigned n - sent would then wrap.
    // With 5 items read and 4 sent, the loop below sends index 4 and the done event reports 5.
    log::info(kAiLogTarget,
              cat("[AI] 倾倒解析最终解析成功, 共", n, "条, 待发送", n > sent ? n - sent : 0, "条"));
    for (std::uint64_t i = sent; i < n; ++i) send((*items)[i]);
    emit_event(task.app, events::kDumpParseDone, DumpParseDonePayload{task.session_id, n});
}

// The runtime reference is taken before task is moved from, since the order in which the call's
// arguments are evaluated is not fixed. detached drops the coroutine's result, so the page learns
// the outcome through events alone.
void spawn_dump_parse_stream(DumpStream task) {
    Runtime& runtime = task.app.runtime();
    boost::asio::co_spawn(runtime.io(), stream_dump_parse(std::move(task)), boost::asio::detached);
}

}  // namespace kelmora::ai
