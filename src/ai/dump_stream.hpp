#pragma once
// The streamed dump parse: after every piece of the answer the unfinished text is repaired and
// read again, and every item followed by a further item goes to the page as "dump-parse-item";
// the end of the stream sends the rest and "dump-parse-done", or "dump-parse-error".
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "ai/client.hpp"
#include "ai/config.hpp"
#include "ai/dump.hpp"
#include "app_handle.hpp"

namespace kelmora::ai {

struct DumpParseItemPayload {
    std::string sessionId;
    ParsedAction item;
    std::uint64_t index = 0;
};
KELMORA_RECORD(DumpParseItemPayload, sessionId, item, index)

struct DumpParseDonePayload {
    std::string sessionId;
    std::uint64_t total = 0;
};
KELMORA_RECORD(DumpParseDonePayload, sessionId, total)

inline constexpr std::string_view kDumpItemEvent = "dump-parse-item";
inline constexpr std::string_view kDumpDoneEvent = "dump-parse-done";
inline constexpr std::string_view kDumpErrorEvent = "dump-parse-error";

struct DumpStream {
    AppHandle app;
    AiConfig config;
    DumpParseContext context;
    std::string session_id;
    ClientOptions options;
};

boost::asio::awaitable<void> stream_dump_parse(DumpStream task);
void spawn_dump_parse_stream(DumpStream task);

// At most `max_bytes` of `text`, cut back to the start of a character that would be split.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace kelmora::ai
