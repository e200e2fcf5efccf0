#include "ai/client.hpp"

#include <algorithm>
#include <charconv>
#include <random>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "ai/sse.hpp"
#include "ipc/decode.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "runtime.hpp"
#include "util.hpp"

namespace kelmora::ai {

namespace {

constexpr std::string_view kDeserialize = "failed to deserialize api response: ";
constexpr std::string_view kReplyTooLong = "the answer of the service is longer than 8 MiB";
constexpr std::string_view kStreamTooLong = "the streamed answer is longer than 8 MiB";

class SteadyRetryClock : public RetryClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
    boost::asio::awaitable<void> sleep(std::chrono::nanoseconds wait) override {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, wait);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
};

double random_unit() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

using Object = boost::json::object;

// A member that must be a string when present; null counts as absent.
std::expected<std::optional<std::string>, std::string> optional_string(const Object& o,
                                                                       std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v || v->is_null())
        return std::optional<std::string>{};
    if (!v->is_string())
        return std::unexpected(ipc::invalid_type(*v, "a string"));
    return std::optional<std::string>(std::string(v->get_string()));
}

// The text of an error object, or why the value is none.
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

struct Choice {
    bool present = false;
    std::optional<std::string> content;
    bool finished = false;
};

// The first element of "choices", with the content of its "message" (one-shot) or "delta"
// (streamed).
std::expected<Choice, std::string> first_choice(const Object& o, std::string_view holder,
                                                bool choices_required) {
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
    out.finished = finish->has_value();
    return out;
}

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

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

bool is_event_stream(std::string_view content_type) {
    constexpr std::string_view kType = "text/event-stream";
    if (content_type.size() < kType.size())
        return false;
    for (std::size_t i = 0; i < kType.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(content_type[i])) != kType[i])
            return false;
    return true;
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
    if (!options_.clock)
        options_.clock = std::make_shared<SteadyRetryClock>();
    if (!options_.random)
        options_.random = &random_unit;
}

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

boost::asio::awaitable<std::expected<ChatReply, std::string>> ChatClient::create(
    const ChatRequest& request) {
    if (auto ok = check_key(); !ok)
        co_return std::unexpected(ok.error());
    const std::string body = request_body(request, false);
    const std::vector<std::string> head_lines = headers(false);
    RetryClock& clock = *options_.clock;
    const auto first_try = clock.now();
    std::chrono::nanoseconds base = kFirstRetryBase;
    while (true) {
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
        const auto& error = doc->get_object().at("error").get_object();
        const auto* type = error.if_contains("type");
        bool quota = type && type->is_string() && type->get_string() == "insufficient_quota";
        if (status != 429 || quota)
            co_return std::unexpected(std::move(*text));
        auto wait =
            std::chrono::duration_cast<std::chrono::nanoseconds>(base * (0.5 + options_.random()));
        if (clock.now() + wait > first_try + kRetryWindow)
            co_return std::unexpected(std::move(*text));
        co_await clock.sleep(wait);
        base = std::min<std::chrono::nanoseconds>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(base * 1.5), kMaxRetryBase);
    }
}

boost::asio::awaitable<StreamOutcome> ChatClient::create_stream(
    const ChatRequest& request, const std::function<void(std::string_view text)>& on_text,
    const std::function<void()>* on_open, const std::function<bool()>* keep_reading) {
    if (auto ok = check_key(); !ok)
        co_return StreamOutcome{StreamEnd::Refused, ok.error()};
    const std::string body = request_body(request, true);
    const std::vector<std::string> head_lines = headers(true);
    SseReader reader;
    bool decided = false;
    bool events = false;
    bool done = false;
    bool finished = false;
    std::optional<std::string> failure;
    std::string other_body;
    bool stopped = false;
    std::size_t answer_bytes = 0;
    auto sink = [&](const http::Head& head, std::string_view bytes) {
        using http::Taken;
        if (!decided) {
            decided = true;
            events = is_success(head.status) && is_event_stream(head.content_type);
        }
        if (!events) {
            // An error page or a proxy's body: what fits is read, then the connection goes.
            other_body.append(bytes.substr(0, kMaxErrorBody - other_body.size()));
            return other_body.size() < kMaxErrorBody ? Taken::Progress : Taken::Stop;
        }
        // Only answer text counts against the idle limit: keep-alive comments, chunks without
        // text and chunks with only a finish reason never keep a stream open.
        Taken taken = Taken::Filler;
        for (const auto& event : reader.feed(bytes)) {
            if (event.data == "[DONE]") {
                done = true;
                return Taken::Stop;
            }
            auto doc = json::read_document(event.data);
            if (!doc) {
                failure = cat(kDeserialize, doc.error().text());
                return Taken::Stop;
            }
            if (!doc->is_object()) {
                failure = cat(kDeserialize, ipc::invalid_type(*doc, "a chat completion chunk"));
                return Taken::Stop;
            }
            if (doc->get_object().contains("error")) {
                auto text = error_object_text(*doc);
                failure = text ? *text : cat(kDeserialize, text.error());
                return Taken::Stop;
            }
            auto choice = first_choice(doc->get_object(), "delta", false);
            if (!choice) {
                failure = cat(kDeserialize, choice.error());
                return Taken::Stop;
            }
            if (choice->content) {
                if (choice->content->size() > kMaxReplyBytes - answer_bytes) {
                    failure = std::string(kStreamTooLong);
                    return Taken::Stop;
                }
                answer_bytes += choice->content->size();
                on_text(*choice->content);
                if (!choice->content->empty())
                    taken = Taken::Progress;
                if (keep_reading && !(*keep_reading)()) {
                    stopped = true;
                    return Taken::Stop;
                }
            }
            if (choice->finished)
                finished = true;
        }
        if (reader.failure()) {
            failure = *reader.failure();
            return Taken::Stop;
        }
        return taken;
    };
    // The stream is open from here on: every later failure is one of reading it.
    if (on_open)
        (*on_open)();
    const http::BodySink body_sink = std::move(sink);
    auto transfer = http::post(runtime_.io(), url_, head_lines, body, options_.limits, body_sink);
    auto outcome = co_await std::move(transfer);
    if (stopped)
        co_return StreamOutcome{StreamEnd::Stopped, {}};
    if (failure)
        co_return StreamOutcome{StreamEnd::Failed, std::move(*failure)};
    if (done)
        co_return StreamOutcome{};
    if (!outcome)
        co_return StreamOutcome{StreamEnd::Failed, cat("http error: ", outcome.error())};
    const auto& head = outcome->head;
    if (!is_success(head.status))
        co_return StreamOutcome{StreamEnd::Failed, error_body_text(other_body)};
    if (!is_event_stream(head.content_type))
        co_return StreamOutcome{StreamEnd::Failed, cat("invalid content type \"", head.content_type,
                                                       "\", expected text/event-stream")};
    if (finished)
        co_return StreamOutcome{};
    co_return StreamOutcome{StreamEnd::Failed,
                            std::string("the stream ended before its end marker")};
}

}  // namespace kelmora::ai
