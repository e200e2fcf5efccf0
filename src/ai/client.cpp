/*
 * Builds chat-completion requests, sends them, and turns what comes back into a reply, a stream
 * outcome or an error text. The public create and create_stream wrap their unmasked counterparts,
 * so error texts pass through mask_api_key in one place. The unmasked ones check the key, build
 * body and headers once, and give http::post a sink: the one-shot sink gathers the body for
 * read_reply or the retry decision, the streamed one feeds a ChatStreamDecoder. Only the one-shot
 * path retries.
 */
#include "ai/client.hpp"

#include <algorithm>
#include <charconv>
#include <random>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "ai/chat_answer.hpp"
#include "ai/chat_stream.hpp"
#include "ipc/decode.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "runtime.hpp"
#include "util.hpp"

namespace kelmora::ai {

namespace {

constexpr std::string_view kReplyTooLong = "the answer of the service is longer than 8 MiB";

class SteadyRetryClock : public RetryClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
    // The timer lives in this coroutine's frame, so it stays alive until the wait is over.
    boost::asio::awaitable<void> sleep(std::chrono::nanoseconds wait) override {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, wait);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
};

// One engine per thread, seeded on that thread's first call, so concurrent requests draw numbers
// without a lock.
double random_unit() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// Reads the body of a successful answer. "choices" is demanded here, unlike in a stream's chunks;
// a missing or null "model" is accepted, while one of another type fails the whole reply.
std::expected<ChatReply, std::string> read_reply(std::string_view body) {
    auto doc = json::read_document(body);
    if (!doc)
        return std::unexpected(cat(kDeserialize, doc.error().text()));
    if (!doc->is_object())
        return std::unexpected(cat(kDeserialize, ipc::invalid_type(*doc, "a chat completion")));
    const auto& o = doc->get_object();
    auto choice = first_choice(o, "message", true);
    if (!choice)
        return std::unexpected(cat(kDeserialize, choice.error()));
    auto model = optional_string(o, "model");
    if (!model)
        return std::unexpected(cat(kDeserialize, model.error()));
    return ChatReply{choice->present, std::move(choice->content), std::move(*model)};
}

}  // namespace

ChatRequest chat_request(std::string model, std::string system, std::string user,
                         std::uint32_t max_tokens, std::optional<float> temperature) {
    ChatRequest r;
    r.messages.push_back({"system", std::move(system)});
    r.messages.push_back({"user", std::move(user)});
    r.model = std::move(model);
    r.max_tokens = max_tokens;
    r.temperature = temperature;
    return r;
}

// Writes the members by hand in a fixed order. Without streaming and temperature the object ends
// right after the token limit, as in {"messages":[],"model":"m","max_tokens":5}.
std::string request_body(const ChatRequest& request, bool stream) {
    std::string out = "{\"messages\":";
    json::write_json(out, request.messages);
    out += ",\"model\":";
    json::write_json_string(out, request.model);
    out += ",\"max_tokens\":";
    json::write_json_uint(out, request.max_tokens);
    if (stream)
        out += ",\"stream\":true";
    if (request.temperature) {
        out += ",\"temperature\":";
        json::write_json_float(out, *request.temperature);
    }
    out += '}';
    return out;
}

std::string error_body_text(std::string_view body) {
    auto doc = json::read_document(body);
    if (!doc)
        return cat(kDeserialize, doc.error().text());
    auto text = error_object_text(*doc);
    if (!text)
        return cat(kDeserialize, text.error());
    return *text;
}

ChatClient::ChatClient(Runtime& runtime, std::string api_url, std::string api_key,
                       ClientOptions options)
    : runtime_(runtime),
      url_(std::move(api_url) + "/chat/completions"),
      api_key_(std::move(api_key)),
      options_(std::move(options)) {
    // Both gaps are filled once here, so the retry loop can use the clock and the random source
    // without testing them.
    if (!options_.clock)
        options_.clock = std::make_shared<SteadyRetryClock>();
    if (!options_.random)
        options_.random = &random_unit;
}

// A line break in the key would end the Authorization line and start another header. The unsigned
// cast matters: where char is signed, bytes from 0x80 up would be negative and count as control
// characters. Tabs and an empty key pass.
std::expected<void, std::string> ChatClient::check_key() const {
    for (char ch : api_key_) {
        auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return std::unexpected(std::string(
                "the API key holds a line break or another control character, which cannot be "
                "sent in a header"));
    }
    return {};
}

std::vector<std::string> ChatClient::headers(bool stream) const {
    std::vector<std::string> h = {
        "Authorization: Bearer " + api_key_,
        "OpenAI-Beta: assistants=v2",
        "Content-Type: application/json",
        // The body goes at once; no wait for an interim answer.
        "Expect:",
    };
    if (stream)
        h.push_back("Accept: text/event-stream");
    return h;
}

std::string mask_api_key(std::string_view text, std::string_view key) {
    if (key.size() < 4)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (;;) {
        // Without a further hit the position is npos, and substr then yields the whole rest, so
        // the append also copies the tail before the return. Masking "abcd" in "x abcd y" gives "x
        // *** y".
        auto hit = text.find(key);
        out.append(text.substr(0, hit));
        if (hit == std::string_view::npos)
            return out;
        out.append("***");
        text.remove_prefix(hit + key.size());
    }
}

boost::asio::awaitable<std::expected<ChatReply, std::string>> ChatClient::create(
    const ChatRequest& request) {
    auto attempt = create_unmasked(request);
    auto outcome = co_await std::move(attempt);
    if (!outcome)
        co_return std::unexpected(mask_api_key(outcome.error(), api_key_));
    co_return outcome;
}

boost::asio::awaitable<StreamOutcome> ChatClient::create_stream(
    const ChatRequest& request, const std::function<void(std::string_view text)>& on_text,
    const std::function<void()>* on_open, const std::function<bool()>* keep_reading) {
    auto attempt = create_stream_unmasked(request, on_text, on_open, keep_reading);
    auto outcome = co_await std::move(attempt);
    // Done for every kind of end; the empty text of a finished stream passes through unchanged.
    outcome.error = mask_api_key(outcome.error, api_key_);
    co_return outcome;
}

// Loops over whole transfers until one gives a final result. Only status 429 with a readable error
// object that does not report a spent quota leads to another try; transport errors, bodies that
// are too long or do not decode, and other statuses end the call at once.
boost::asio::awaitable<std::expected<ChatReply, std::string>> ChatClient::create_unmasked(
    const ChatRequest& request) {
    if (auto ok = check_key(); !ok)
        co_return std::unexpected(ok.error());
    const std::string body = request_body(request, false);
    const std::vector<std::string> head_lines = headers(false);
    RetryClock& clock = *options_.clock;
    // Taken before the first transfer, so the retry window covers the time spent in transfers as
    // well as in waits.
    const auto first_try = clock.now();
    std::chrono::nanoseconds base = kFirstRetryBase;
    while (true) {
        // Fresh for each try, so the error body of a refused try never runs into the next answer.
        std::string received;
        bool too_long = false;
        const http::BodySink sink = [&](const http::Head&, std::string_view bytes) {
            if (bytes.size() > kMaxReplyBytes - received.size()) {
                too_long = true;
                return http::Taken::Stop;
            }
            received.append(bytes);
            return http::Taken::Progress;
        };
        // Each try is one transfer, with the whole of the limits.
        auto transfer = http::post(runtime_.io(), url_, head_lines, body, options_.limits, sink);
        auto outcome = co_await std::move(transfer);
        // Tested before the transfer's own result, because the sink ended that transfer and only
        // this flag tells why.
        if (too_long)
            co_return std::unexpected(std::string(kReplyTooLong));
        if (!outcome)
            co_return std::unexpected(cat("http error: ", outcome.error()));
        long status = outcome->head.status;
        if (is_success(status))
            co_return read_reply(received);
        auto doc = json::read_document(received);
        if (!doc)
            co_return std::unexpected(cat(kDeserialize, doc.error().text()));
        auto text = error_object_text(*doc);
        if (!text)
            co_return std::unexpected(cat(kDeserialize, text.error()));
        // These direct accesses rely on error_object_text having accepted the document just above,
        // so they must stay behind that test.
        const auto& error = doc->get_object().at("error").get_object();
        const auto* type = error.if_contains("type");
        bool quota = type && type->is_string() && type->get_string() == "insufficient_quota";
        // Waiting does not restore a spent quota, so that error is returned at once even with
        // status 429.
        if (status != 429 || quota)
            co_return std::unexpected(std::move(*text));
        // The factor runs from 0.5 up to, but not including, 1.5: a base of 500 ms and a draw of
        // 0.2 give a wait of 350 ms.
        auto wait =
            std::chrono::duration_cast<std::chrono::nanoseconds>(base * (0.5 + options_.random()));
        // Judged before sleeping, so the caller gets the service's last error text at once instead
        // of after a useless wait.
        if (clock.now() + wait > first_try + kRetryWindow)
            co_return std::unexpected(std::move(*text));
        co_await clock.sleep(wait);
        // Grows from the base, not from the drawn wait: 500 ms, 750 ms, 1125 ms and so on. The
        // twelfth growth would reach about 64.9 s and is cut to 60 s.
        base = std::min<std::chrono::nanoseconds>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(base * 1.5), kMaxRetryBase);
    }
}

// Makes a single transfer, with no retry. The decoder, body and header lines live in this frame
// until the transfer has ended; the sink holds a reference to the decoder, so the decoder must not
// go earlier.
boost::asio::awaitable<StreamOutcome> ChatClient::create_stream_unmasked(
    const ChatRequest& request, const std::function<void(std::string_view text)>& on_text,
    const std::function<void()>* on_open, const std::function<bool()>* keep_reading) {
    // Returned before on_open runs, so a refused request never looks opened to the caller.
    if (auto ok = check_key(); !ok)
        co_return StreamOutcome{StreamEnd::Refused, ok.error()};
    const std::string body = request_body(request, true);
    const std::vector<std::string> head_lines = headers(true);
    ChatStreamDecoder decoder(on_text, keep_reading);
    const http::BodySink sink = [&decoder](const http::Head& head, std::string_view bytes) {
        return decoder.feed(head, bytes);
    };
    // The stream is open from here on: every later failure is one of reading it.
    if (on_open)
        (*on_open)();
    auto transfer = http::post(runtime_.io(), url_, head_lines, body, options_.limits, sink);
    auto outcome = co_await std::move(transfer);
    co_return decoder.outcome(outcome);
}

}  // namespace kelmora::ai
