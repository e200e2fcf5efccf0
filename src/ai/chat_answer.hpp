#pragma once
// Reading what the chat service answers, for the one-shot and the streamed request alike: its
// error objects, the first choice of a completion or a chunk, and whether a head announces a
// success or an event stream.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace kelmora::ai {

inline constexpr std::string_view kDeserialize = "failed to deserialize api response: ";

// A member that must be a string when present; null counts as absent.
std::expected<std::optional<std::string>, std::string> optional_string(const boost::json::object& o,
                                                                       std::string_view key);

// The text of an error object ("type: message (param: p) (code: c)"), or why the value is none.
std::expected<std::string, std::string> error_object_text(const boost::json::value& v);

struct Choice {
    bool present = false;
    std::optional<std::string> content;
    bool finished = false;
};

// The first element of "choices", with the content of its "message" (one-shot) or "delta"
// (streamed).
std::expected<Choice, std::string> first_choice(const boost::json::object& o,
                                                std::string_view holder, bool choices_required);

bool is_success(long status);
// The type begins with "text/event-stream", in any letter case.
bool is_event_stream(std::string_view content_type);

}  // namespace kelmora::ai
