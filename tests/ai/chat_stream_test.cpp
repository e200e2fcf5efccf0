// The decoder of a streamed chat answer, fed the same body in every split a network could make:
// whole, in two pieces at every byte, and byte by byte.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ai/chat_stream.hpp"

namespace kelmora {
namespace {

using ai::ChatStreamDecoder;
using ai::StreamEnd;
using ai::http::Head;
using ai::http::Taken;

// The charset parameter is there on purpose: the media type has to be recognised with something
// after it.
const Head kEvents{200, "text/event-stream; charset=utf-8"};

// What one run of the decoder left behind. Each call of the text callback adds one entry to
// pieces, so an empty piece is visible and two pieces are not mistaken for one longer one.
struct Decoded {
    std::vector<std::string> pieces;
    StreamEnd end = StreamEnd::Finished;
    std::string error;
};

// Feeds the chunks until the decoder stops the transfer; the transfer then ends as `transfer`
// says, or with the head when it is not given.
Decoded decode(const Head& head, const std::vector<std::string_view>& chunks,
               std::optional<std::string> transfer_error = std::nullopt,
               std::size_t pieces_to_read = SIZE_MAX) {
    Decoded out;
    std::function<void(std::string_view)> on_text = [&](std::string_view text) {
        out.pieces.emplace_back(text);
    };
    // Counts the pieces handed on so far, so the answer can change in the middle of a chunk. The
    // decoder gets a pointer to this function, which is why it is declared before the decoder and
    // outlives it.
    std::function<bool()> keep_reading = [&] { return out.pieces.size() < pieces_to_read; };
    ChatStreamDecoder decoder(on_text, &keep_reading);
    bool stopped = false;
    // After a Stop the remaining chunks are not fed, as a transfer that was told to stop would
    // bring no more.
    for (auto chunk : chunks)
        if (decoder.feed(head, chunk) == Taken::Stop) {
            stopped = true;
            break;
        }
    // A given transfer error replaces the whole outcome, so the decoder then sees neither the head
    // nor the stopped flag in it and has to rely on what it was fed.
    std::expected<ai::http::Outcome, std::string> transfer = ai::http::Outcome{head, stopped};
    if (transfer_error)
        transfer = std::unexpected(*transfer_error);
    auto outcome = decoder.outcome(transfer);
    out.end = outcome.end;
    out.error = outcome.error;
    return out;
}

// The body in every split: whole, two pieces at each byte, then one byte at a time.
std::vector<std::vector<std::string_view>> splits(std::string_view body) {
    std::vector<std::vector<std::string_view>> out{{body}};
    // Starting at 1 keeps both pieces non-empty. A body of n bytes gives n + 1 splits: "abc"
    // becomes abc, a|bc, ab|c and a|b|c. All are views into the body, which must outlive them.
    for (std::size_t i = 1; i < body.size(); ++i)
        out.push_back({body.substr(0, i), body.substr(i)});
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < body.size(); ++i) bytes.push_back(body.substr(i, 1));
    out.push_back(bytes);
    return out;
}

// The content is pasted in as JSON, so a string brings its own quotes and null can be passed too.
// The blank line at the end is what completes the event.
std::string chunk(std::string_view content_json, std::string_view finish = "null") {
    return "data: {\"choices\":[{\"delta\":{\"content\":" + std::string(content_json) +
           "},\"finish_reason\":" + std::string(finish) + "}]}\n\n";
}

// One expectation per body holds for all its splits, so neither the pieces nor the error text may
// depend on where a chunk ended. The column in a parse error counts within the event's data: "{not
// json" fails at column 2, though "data: " stands before it in the body.
TEST(ChatStreamDecoder, EverySplitOfABodyDecodesAlike) {
    struct Case {
        const char* what;
        Head head;
        std::string body;
        // An empty content string gives an empty piece, while null content or an empty choices
        // list gives none. Text after an error object is not expected here at all.
        std::vector<std::string> pieces;
        // An end marker counts only once its event is complete: "data: [DONE]" without the line
        // breaks after it is a stream cut short.
        StreamEnd end;
        std::string error;
    } cases[] = {
        {"text pieces, then the end marker",
         kEvents,
         chunk("\"Hel\"") + chunk("\"lo\"") + "data: [DONE]\n\n",
         {"Hel", "lo"},
         StreamEnd::Finished,
         ""},
        {"CR LF and lone CR line ends, a field without its space",
         kEvents,
         "data:{\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\r\n\r\n"
         "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}\r\r"
         "data:[DONE]\r\n\r\n",
         {"a", "b"},
         StreamEnd::Finished,
         ""},
        {"text of many bytes per character",
         kEvents,
         chunk("\"\u00e9\u20ac\U0001F600\"") + chunk("\"\\u00e9\\ud83d\\ude00\"") +
             "data: [DONE]\n\n",
         {"\u00e9\u20ac\U0001F600", "\u00e9\U0001F600"},
         StreamEnd::Finished,
         ""},
        {"comments, other fields, empty and absent deltas",
         kEvents,
         ": keep-alive\n\nevent: message\nid: 7\n" + chunk("\"\"") + chunk("null") +
             "data: {\"choices\":[]}\n\n" + chunk("\"x\"") + "data: [DONE]\n\n",
         {"", "x"},
         StreamEnd::Finished,
         ""},
        {"data lines of one event joined",
         kEvents,
         "data: {\"choices\":[{\"delta\":\ndata: {\"content\":\"j\"}}]}\n\ndata: [DONE]\n\n",
         {"j"},
         StreamEnd::Finished,
         ""},
        {"a finish reason ends the stream without the marker",
         kEvents,
         chunk("\"a\"") + chunk("null", "\"stop\""),
         {"a"},
         StreamEnd::Finished,
         ""},
        {"the body ends before any end",
         kEvents,
         chunk("\"a\"") + "data: [DONE]",
         {"a"},
         StreamEnd::Failed,
         "the stream ended before its end marker"},
        {"an error object in the stream",
         kEvents,
         chunk("\"a\"") +
             "data: {\"error\":{\"message\":\"overloaded\",\"type\":\"server_error\","
             "\"code\":\"busy\"}}\n\n" +
             chunk("\"never\""),
         {"a"},
         StreamEnd::Failed,
         "server_error: overloaded (code: busy)"},
        {"a chunk that is no JSON",
         kEvents,
         "data: {not json\n\n",
         {},
         StreamEnd::Failed,
         "failed to deserialize api response: key must be a string at line 1 column 2"},
        {"a chunk that is no object",
         kEvents,
         "data: [1]\n\n",
         {},
         StreamEnd::Failed,
         "failed to deserialize api response: invalid type: sequence, expected a chat "
         "completion chunk"},
        {"a delta of the wrong type",
         kEvents,
         "data: {\"choices\":[{\"delta\":{\"content\":5}}]}\n\n",
         {},
         StreamEnd::Failed,
         "failed to deserialize api response: invalid type: integer `5`, expected a string"},
        {"an error status with an error object",
         Head{429, "application/json"},
         "{\"error\":{\"message\":\"slow down\",\"type\":\"rate_limit\"}}",
         {},
         StreamEnd::Failed,
         "rate_limit: slow down"},
        {"a success that is no event stream",
         Head{200, "text/html"},
         "<html></html>",
         {},
         StreamEnd::Failed,
         "invalid content type \"text/html\", expected text/event-stream"},
    };
    for (const auto& c : cases)
        for (const auto& split : splits(c.body)) {
            auto got = decode(c.head, split);
            // The number of chunks and the first of them are enough to tell which split failed.
            std::string where = std::string(c.what) + ", in " + std::to_string(split.size()) +
                                " chunks starting \"" + std::string(split[0]) + "\"";
            EXPECT_EQ(got.pieces, c.pieces) << where;
            EXPECT_EQ(got.end, c.end) << where;
            EXPECT_EQ(got.error, c.error) << where;
            // Leaves at the first failing split, since one defect would otherwise be reported for
            // hundreds of them.
            if (::testing::Test::HasFailure())
                return;
        }
}

// The limit of two pieces must hold even when all three arrive in a single chunk, so the decoder
// has to ask between events and not just between chunks. The end is then Stopped, neither Finished
// nor Failed.
TEST(ChatStreamDecoder, StopsWhenTheReaderHasEnough) {
    std::string body = chunk("\"a\"") + chunk("\"b\"") + chunk("\"c\"") + "data: [DONE]\n\n";
    for (const auto& split : splits(body)) {
        auto got = decode(kEvents, split, std::nullopt, 2);
        EXPECT_EQ(got.pieces, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(got.end, StreamEnd::Stopped);
    }
}

// The same transfer error is given twice. With only text received it becomes the stream's failure,
// but after the end marker the answer is already complete and the error is ignored.
TEST(ChatStreamDecoder, TheTransfersFailureCountsOnlyBeforeAnEnd) {
    std::string text = chunk("\"a\"");
    std::string done = text + "data: [DONE]\n\n";
    auto broken = decode(kEvents, {text}, "Timeout was reached");
    EXPECT_EQ(broken.end, StreamEnd::Failed);
    EXPECT_EQ(broken.error, "http error: Timeout was reached");
    auto ended = decode(kEvents, {done}, "Timeout was reached");
    EXPECT_EQ(ended.end, StreamEnd::Finished) << ended.error;
}

// The steps share one decoder and build on each other: the second leaves half an event waiting,
// which the third completes. Reordering them changes the expected results.
TEST(ChatStreamDecoder, OnlyAnswerTextIsProgress) {
    std::function<void(std::string_view)> on_text = [](std::string_view) {};
    ChatStreamDecoder decoder(on_text);
    // A finish reason is Filler and not Stop: reading goes on for the marker, which alone stops
    // the transfer in these steps.
    struct Step {
        const char* what;
        std::string bytes;
        Taken taken;
    } steps[] = {
        {"a keep-alive comment", ": ping\n\n", Taken::Filler},
        {"half an event", "data: {\"choices\":", Taken::Filler},
        {"its rest, with text", "[{\"delta\":{\"content\":\"a\"}}]}\n\n", Taken::Progress},
        {"an empty delta", chunk("\"\""), Taken::Filler},
        {"only a finish reason", chunk("null", "\"stop\""), Taken::Filler},
        {"the end marker", "data: [DONE]\n\n", Taken::Stop},
    };
    for (const auto& s : steps) EXPECT_EQ(decoder.feed(kEvents, s.bytes), s.taken) << s.what;
}

TEST(ChatStreamDecoder, AnErrorBodyIsReadUpToItsLimit) {
    std::function<void(std::string_view)> on_text = [](std::string_view) {};
    ChatStreamDecoder decoder(on_text);
    const Head head{502, "text/html"};
    // One byte short of the limit, so the two bytes fed next bring the total to one above it.
    std::string page(ai::kMaxErrorBody - 1, 'x');
    EXPECT_EQ(decoder.feed(head, page), Taken::Progress);
    EXPECT_EQ(decoder.feed(head, "yz"), Taken::Stop);
    // The transfer was stopped, yet the result is Failed and not Stopped, because the decoder
    // stopped it over an error status. The page is no JSON, hence the parse error.
    auto outcome = decoder.outcome(ai::http::Outcome{head, true});
    EXPECT_EQ(outcome.end, StreamEnd::Failed);
    EXPECT_TRUE(outcome.error.starts_with("failed to deserialize api response: ")) << outcome.error;
}

}  // namespace
}  // namespace kelmora
