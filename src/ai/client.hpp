#pragma once
// The chat-completions client: one request to "<apiUrl>/chat/completions", one-shot (with its
// retry while the service reports rate limiting) or streamed as server-sent events. Transfers
// are driven by the run time's loop and hold no thread while they wait; the calling coroutine
// waits for them.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "ai/http.hpp"
#include "record.hpp"

namespace kelmora {
class Runtime;
}

namespace kelmora::ai {

struct ChatMessage {
    std::string role;
    std::string content;
};
KELMORA_RECORD(ChatMessage, role, content)

struct ChatRequest {
    std::vector<ChatMessage> messages;
    std::string model;
    std::uint32_t max_tokens = 0;
    std::optional<float> temperature;
};

// The system message, then the user message.
ChatRequest chat_request(std::string model, std::string system, std::string user,
                         std::uint32_t max_tokens, std::optional<float> temperature);

// The body: "messages", "model", "max_tokens", "stream" (streamed requests only), "temperature"
// (when set, in the shortest form that reads back as the same 32-bit value).
std::string request_body(const ChatRequest& request, bool stream);

// What the program reads of a successful one-shot answer.
struct ChatReply {
    bool has_choice = false;
    std::optional<std::string> content;  // of the first choice's message
    std::optional<std::string> model;
};

// The clock of the rate-limit waits; tests give one that moves on by itself.
class RetryClock {
  public:
    virtual ~RetryClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual boost::asio::awaitable<void> sleep(std::chrono::nanoseconds wait) = 0;
};

struct ClientOptions {
    http::Limits limits;
    std::shared_ptr<RetryClock> clock;  // null: the steady clock and a timer of the run time
    std::function<double()> random;     // uniform in [0, 1); empty: a random engine
};

// The rate-limit retry: 0.5 s before the second try, times 1.5 after each further try, at most
// 60 s; each wait drawn between half and one and a half times that; no try that would begin
// later than 15 minutes after the first.
inline constexpr std::chrono::milliseconds kFirstRetryBase{500};
inline constexpr std::chrono::seconds kMaxRetryBase{60};
inline constexpr std::chrono::minutes kRetryWindow{15};

// The most of a one-shot answer's body, and of a streamed answer's text, that is kept; a chat
// model's answer is far smaller, and a service that sends more fails the call.
inline constexpr std::size_t kMaxReplyBytes = 8 << 20;

// The most of a body that is no event stream (an error page) that a stream reads.
inline constexpr std::size_t kMaxErrorBody = 1 << 20;

enum class StreamEnd { Finished, Refused, Failed, Stopped };
struct StreamOutcome {
    StreamEnd end = StreamEnd::Finished;
    std::string error;  // the client's text when the stream did not finish
};

class ChatClient {
  public:
    ChatClient(Runtime& runtime, std::string api_url, std::string api_key,
               ClientOptions options = {});

    // The whole answer, or the client's error text: an error object's text, "http error: "
    // and the HTTP client's text (a time limit of `options.limits` among them), "failed to
    // deserialize api response: " and the reader's, or the text of a body longer than
    // kMaxReplyBytes. Every try is one transfer with the whole of the limits.
    // Every error text of this client has the API key masked (`mask_api_key`): a service may
    // echo it.
    boost::asio::awaitable<std::expected<ChatReply, std::string>> create(
        const ChatRequest& request);

    // Streams the answer: `on_text` gets every piece of answer text in order (on a thread of
    // the run time) before the next piece is read. Refused: the request was never sent.
    // Failed: the exchange broke, the service answered an error or a body that is no event
    // stream (at most kMaxErrorBody of it is read), a chunk did not decode, a line or event of
    // the stream was too long (kMaxEventBytes), the answer text grew past kMaxReplyBytes, no
    // answer text came for the idle limit (keep-alive comments and chunks with only a finish
    // reason do not count), a time limit passed, or the stream ended before its end marker
    // ("[DONE]" or a finish reason). Stopped: `keep_reading`, asked after every piece of answer
    // text, said false; the transfer ends there. `on_open`, when given, runs once the stream is
    // open (the request was not refused), before anything is sent. The arguments must outlive
    // the wait.
    boost::asio::awaitable<StreamOutcome> create_stream(
        const ChatRequest& request, const std::function<void(std::string_view text)>& on_text,
        const std::function<void()>* on_open = nullptr,
        const std::function<bool()>* keep_reading = nullptr);

  private:
    boost::asio::awaitable<std::expected<ChatReply, std::string>> create_unmasked(
        const ChatRequest& request);
    boost::asio::awaitable<StreamOutcome> create_stream_unmasked(
        const ChatRequest& request, const std::function<void(std::string_view text)>& on_text,
        const std::function<void()>* on_open, const std::function<bool()>* keep_reading);
    std::expected<void, std::string> check_key() const;
    std::vector<std::string> headers(bool stream) const;

    Runtime& runtime_;
    std::string url_;
    std::string api_key_;
    ClientOptions options_;
};

// `text` with every occurrence of the API key `key` replaced by "***", for an error shown or
// logged. A key shorter than 4 characters is left (masking it would garble the text, and a
// service accepts no such key).
std::string mask_api_key(std::string_view text, std::string_view key);

// The error text of an error body ({"error": {"message", "type", "param", "code"}}), or the
// text of why the body is no error object, after "failed to deserialize api response: ".
std::string error_body_text(std::string_view body);

}  // namespace kelmora::ai
