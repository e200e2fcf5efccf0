/*
 * Reads the parts of a chat service's answer that matter here: the text of an error object, the
 * first choice's content and whether it has finished, and the kind of response by status and
 * content type. The JSON readers check each shape before they use it and return a wrong one as an
 * error text instead of throwing. They share one helper for optional strings, which treats a
 * missing field and a null alike. No state is kept between calls.
 */
#include "ai/chat_answer.hpp"

#include <cctype>

#include "ipc/decode.hpp"
#include "util.hpp"

namespace kelmora::ai {

// Tells three cases apart: an empty optional for a missing or null field, the string itself, even
// if empty, and an error for any other type.
std::expected<std::optional<std::string>, std::string> optional_string(const boost::json::object& o,
                                                                       std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v || v->is_null())
        return std::optional<std::string>{};
    if (!v->is_string())
        return std::unexpected(ipc::invalid_type(*v, "a string"));
    return std::optional<std::string>(std::string(v->get_string()));
}

// The expected value is the service's own error as one line, while the unexpected one says why the
// body could not be read as an error. Type "bad_request", message "No such model" and code "m1"
// give "bad_request: No such model (code: m1)".
std::expected<std::string, std::string> error_object_text(const boost::json::value& v) {
    if (!v.is_object())
        return std::unexpected(ipc::invalid_type(v, "an error object"));
    const auto* inner = v.get_object().if_contains("error");
    if (!inner)
        return std::unexpected(ipc::missing_field("error"));
    if (!inner->is_object())
        return std::unexpected(ipc::invalid_type(*inner, "an error object"));
    const auto& e = inner->get_object();
    const auto* message = e.if_contains("message");
    if (!message)
        return std::unexpected(ipc::missing_field("message"));
    if (!message->is_string())
        return std::unexpected(ipc::invalid_type(*message, "a string"));
    auto type = optional_string(e, "type");
    auto param = optional_string(e, "param");
    auto code = optional_string(e, "code");
    // A wrong type in an optional field fails the whole reading, and the first in the order type,
    // param, code is the one reported.
    for (auto* part : {&type, &param, &code})
        if (!*part)
            return std::unexpected(part->error());
    std::string text;
    auto add = [&](std::string_view piece) {
        if (!text.empty())
            text += ' ';
        text += piece;
    };
    if (const auto& t = *type)
        add(cat(*t, ":"));
    add(std::string(message->get_string()));
    if (const auto& p = *param)
        add(cat("(param: ", *p, ")"));
    if (const auto& c = *code)
        add(cat("(code: ", *c, ")"));
    return text;
}

// The holder names the field of the choice that carries the content. A missing "choices" is an
// error only if choices_required is set, but an empty list gives a default Choice either way, and
// a null is refused as not being a sequence.
std::expected<Choice, std::string> first_choice(const boost::json::object& o,
                                                std::string_view holder, bool choices_required) {
    const auto* choices = o.if_contains("choices");
    if (!choices) {
        if (choices_required)
            return std::unexpected(ipc::missing_field("choices"));
        return Choice{};
    }
    if (!choices->is_array())
        return std::unexpected(ipc::invalid_type(*choices, "a sequence"));
    const auto& list = choices->get_array();
    if (list.empty())
        return Choice{};
    const auto& first = list[0];
    if (!first.is_object())
        return std::unexpected(ipc::invalid_type(first, "a choice"));
    Choice out;
    out.present = true;
    const auto* message = first.get_object().if_contains(holder);
    // A missing or null holder is no error: the content stays unset and the finish reason is still
    // read.
    if (message && !message->is_null()) {
        if (!message->is_object())
            return std::unexpected(ipc::invalid_type(*message, "a message"));
        auto content = optional_string(message->get_object(), "content");
        if (!content)
            return std::unexpected(content.error());
        out.content = std::move(*content);
    }
    auto finish = optional_string(first.get_object(), "finish_reason");
    if (!finish)
        return std::unexpected(finish.error());
    // Only the presence of a reason counts, so any string finishes the choice and its text is
    // dropped.
    out.finished = finish->has_value();
    return out;
}

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

// Compares only the start, without regard to case, so "Text/Event-Stream; charset=utf-8" matches
// too.
bool is_event_stream(std::string_view content_type) {
    constexpr std::string_view kType = "text/event-stream";
    if (content_type.size() < kType.size())
        return false;
    for (std::size_t i = 0; i < kType.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(content_type[i])) != kType[i])
            return false;
    return true;
}

}  // namespace kelmora::ai
