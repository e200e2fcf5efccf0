#pragma once
// A reader of server-sent events: bytes in as they arrive, complete events out. Lines end with
// CR LF, LF or CR; "data" lines of one event are joined by line feeds; comment lines and
// unknown fields are skipped; an event without a blank line after it is never complete. A line or
// an event longer than `kMaxEventBytes` ends the reading: no answer of a chat service has one, and
// an endless line would otherwise grow without bound.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::ai {

struct SseEvent {
    std::string event;  // the "event" field; empty when none was given
    std::string data;
};

inline constexpr std::size_t kMaxEventBytes = 1 << 20;

class SseReader {
  public:
    // The events completed by `bytes`, in order; once failed, none.
    std::vector<SseEvent> feed(std::string_view bytes);
    // Why the reading ended, once a line or an event grew too long.
    const std::optional<std::string>& failure() const { return failure_; }

  private:
    void line(std::string_view text, std::vector<SseEvent>& out);
    std::optional<std::string> failure_;
    std::string pending_;  // the unfinished line
    bool after_cr_ = false;
    bool started_ = false;
    std::string event_;
    std::string data_;
    bool has_data_ = false;
};

}  // namespace kelmora::ai
