#pragma once
// The streamed dump parse: after every piece of the answer the unfinished text is repaired and
// read again, and every item followed by a further item goes to the page as "dump-parse-item";
// the end of the stream sends the rest and "dump-parse-done", or "dump-parse-error".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

struct DumpStream {
    AppHandle app;
    AiConfig config;
    DumpParseContext context;
    std::string session_id;
    ClientOptions options;
};

// The answer read as it grows: `add` appends a piece of answer text and answers the items that
// have become complete with it, those followed by a further item, each once and in order. Each
// byte is looked at once: the reader follows the array's elements as they arrive (strings and
// brackets only) and decodes an element once, when it closes. As the whole answer read again
// would, it reads nothing more once the text stops being a list of items: a start other than
// "[" (after white space and an opening code fence), an element that does not decode, or
// anything else where an element or a comma belongs, or anything but white space and one
// closing fence after the list.
class DumpAnswerReader {
  public:
    std::vector<ParsedAction> add(std::string_view piece);
    // Every piece so far, as received.
    const std::string& text() const { return buffer_; }
    // How many items `add` has answered.
    std::uint64_t taken() const { return taken_; }
    // The text can no longer be read as a list of items, whatever follows.
    bool broken() const { return stage_ == Stage::Broken; }

  private:
    enum class Stage { Lead, BeforeArray, BeforeElement, InElement, AfterElement, Closed, Broken };
    void scan();
    bool lead();
    void element_closed(std::size_t end);

    std::string buffer_;
    std::size_t at_ = 0;  // the next byte to look at
    Stage stage_ = Stage::Lead;
    std::size_t element_start_ = 0;
    std::vector<char> open_;  // the brackets open inside the element
    bool in_string_ = false;
    bool escaped_ = false;
    int fence_ = 0;                       // backticks of the closing fence after the list
    std::uint64_t begun_ = 0;             // elements begun
    std::vector<ParsedAction> complete_;  // decoded, not yet answered, in order
    std::uint64_t taken_ = 0;
};

boost::asio::awaitable<void> stream_dump_parse(DumpStream task);
void spawn_dump_parse_stream(DumpStream task);

}  // namespace kelmora::ai
