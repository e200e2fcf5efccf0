#pragma once
// The body of a streamed chat answer, decoded as it arrives: the head tells whether it is an
// event stream; each event's chunk gives a piece of answer text, an end ("[DONE]" or a finish
// reason) or a failure; a body that is no event stream is kept (at most kMaxErrorBody of it) for
// the error it holds. One decoder per transfer; see ChatClient::create_stream for the outcomes.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ai/client.hpp"
#include "ai/http.hpp"
#include "ai/sse.hpp"

namespace kelmora::ai {

class ChatStreamDecoder {
  public:
    // `on_text` gets every piece of answer text in order; `keep_reading`, when given, is asked
    // after each and ends the stream when it says false. Both must outlive the decoder.
    explicit ChatStreamDecoder(const std::function<void(std::string_view text)>& on_text,
                               const std::function<bool()>* keep_reading = nullptr)
        : on_text_(on_text), keep_reading_(keep_reading) {}

    // The next piece of the body: what the transfer does next. Only pieces that carry answer
    // text are progress; keep-alive comments and chunks without text are filler.
    http::Taken feed(const http::Head& head, std::string_view bytes);

    // How the stream ended, once its transfer has ended as `transfer` says.
    StreamOutcome outcome(const std::expected<http::Outcome, std::string>& transfer) const;

  private:
    http::Taken feed_events(std::string_view bytes);

    const std::function<void(std::string_view)>& on_text_;
    const std::function<bool()>* keep_reading_;
    SseReader reader_;
    bool decided_ = false;
    bool events_ = false;
    bool done_ = false;      // "[DONE]" came
    bool finished_ = false;  // a chunk gave a finish reason
    bool stopped_ = false;   // keep_reading said false
    std::optional<std::string> failure_;
    std::string other_body_;
    std::size_t answer_bytes_ = 0;
};

}  // namespace kelmora::ai
