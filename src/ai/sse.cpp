/*
 * Turns bytes that arrive in arbitrary pieces into complete server-sent events. `feed` builds one
 * line at a time in `pending_` and hands it to `line`, which gathers the fields and releases an
 * event at a blank line. The state lives in members, so a line or an event may be split between
 * calls.
 */
#include "ai/sse.hpp"

namespace kelmora::ai {

std::vector<SseEvent> SseReader::feed(std::string_view bytes) {
    std::vector<SseEvent> out;
    if (failure_)
        return out;
    if (!started_ && !bytes.empty()) {
        started_ = true;
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
    }
    for (char c : bytes) {
        // The CR has already ended the line; an LF after it, even in the next call, would
        // otherwise read as a blank line and end the event early.
        if (after_cr_) {
            after_cr_ = false;
            if (c == '\n')
                continue;  // the second half of CR LF
        }
        if (c == '\r' || c == '\n') {
            after_cr_ = c == '\r';
            line(pending_, out);
            pending_.clear();
            if (failure_)
                return out;
        } else {
            if (pending_.size() == kMaxEventBytes) {
                failure_ = "an event-stream line is longer than 1 MiB";
                pending_ = {};
                return out;
            }
            pending_ += c;
        }
    }
    return out;
}

void SseReader::line(std::string_view text, std::vector<SseEvent>& out) {
    if (text.empty()) {
        if (has_data_)
            out.push_back({std::move(event_), std::move(data_)});
        // Without data no event comes out, but the name is dropped all the same.
        event_.clear();
        data_.clear();
        has_data_ = false;
        return;
    }
    if (text.front() == ':')
        return;
    auto colon = text.find(':');
    // Without a colon, npos takes the whole line as the field name.
    std::string_view field = text.substr(0, colon);
    std::string_view value;
    if (colon != std::string_view::npos) {
        value = text.substr(colon + 1);
        if (value.starts_with(' '))
            value.remove_prefix(1);
    }
    if (field == "data") {
        if (data_.size() + value.size() + 1 > kMaxEventBytes) {
            failure_ = "an event of the stream is longer than 1 MiB";
            data_ = {};
            return;
        }
        // The flag, not the text, decides: two empty data lines give "\n".
        if (has_data_)
            data_ += '\n';
        data_ += value;
        has_data_ = true;
    } else if (field == "event") {
        event_ = value;
    }
}

}  // namespace kelmora::ai
