#pragma once
// A chat-completions service on 127.0.0.1 for tests: it records every request and answers each
// with the next reply of its script (the last one repeats once the script is used up).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "json/writer.hpp"
#include "support/local_http_server.hpp"

namespace kelmora::testing {

class FakeChatServer {
  public:
    using Request = LocalHttpServer::Request;
    using Connection = LocalHttpServer::Connection;
    using Reply = std::function<void(const Request&, Connection&)>;

    FakeChatServer() : server_([this](const Request& r, Connection& c) { answer(r, c); }) {}

    // The base address to store as `apiUrl`; requests go to "/v1/chat/completions".
    std::string base_url() const { return server_.url("/v1"); }
    std::string url(std::string_view path) const { return server_.url(path); }
    void script(std::vector<Reply> replies) {
        std::lock_guard lock(mutex_);
        script_ = std::move(replies);
        next_ = 0;
    }
    std::vector<Request> requests() const { return server_.requests(); }

    // ---- replies

    // A status line, headers and body as given.
    static Reply status(std::string status, std::string body,
                        std::string headers = "Content-Type: application/json\r\n") {
        return [=](const Request&, Connection& c) {
            c.send(LocalHttpServer::response(status, headers, body));
        };
    }
    // A chat completion whose first choice says `content` (a JSON value: a string's JSON or null).
    static Reply completion_json(std::string content_json, std::string model = "gpt-4o-mini-2024") {
        return status("200 OK", completion_body(content_json, model));
    }
    static Reply completion(std::string_view content, std::string model = "gpt-4o-mini-2024") {
        return completion_json(json_string(content), std::move(model));
    }
    // An error object answered with `status_line`.
    static Reply error(std::string status_line, std::string type, std::string message) {
        std::string body = "{\"error\":{\"message\":" + json_string(message) +
                           ",\"type\":" + json_string(type) + ",\"param\":null,\"code\":null}}";
        return status(std::move(status_line), std::move(body));
    }
    // An event stream: one "data:" event per entry, each sent on its own; `chunk()` makes the
    // usual ones. The connection closes after the last.
    static Reply events(std::vector<std::string> data) {
        return [data = std::move(data)](const Request&, Connection& c) {
            c.send(
                "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: "
                "no-cache\r\nConnection: close\r\n\r\n");
            for (const auto& d : data) {
                if (!c.send("data: " + d + "\n\n"))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
    }
    // Answers nothing until the server stops (after `head`, when given).
    static Reply silent(std::string head = "") {
        return [=](const Request&, Connection& c) {
            if (!head.empty())
                c.send(head);
            while (!c.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
    }

    // What an endless reply saw: the bytes of `unit` it sent and whether the client went first.
    struct EndlessRecord {
        std::atomic<std::size_t> sent{0};
        std::atomic<bool> client_left{false};
    };

    // A service that never ends, bounded by the test: `head`, then `unit` again and again (with
    // `pause` after each) until the client goes, the server stops, `max_bytes` have gone out or
    // `max_time` has passed; then the connection closes.
    static Reply endless(std::string head, std::string unit,
                         std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                         std::size_t max_bytes = std::size_t(64) << 20,
                         std::chrono::seconds max_time = std::chrono::seconds(30),
                         std::shared_ptr<EndlessRecord> record = nullptr) {
        return [=](const Request&, Connection& c) {
            auto deadline = std::chrono::steady_clock::now() + max_time;
            auto left = [&] {
                if (record)
                    record->client_left = true;
            };
            if (!c.send(head))
                return left();
            for (std::size_t sent = 0;
                 sent < max_bytes && !c.stopping() && std::chrono::steady_clock::now() < deadline;
                 sent += unit.size()) {
                if (!c.send(unit))
                    return left();
                if (record)
                    record->sent += unit.size();
                if (pause.count() > 0)
                    std::this_thread::sleep_for(pause);
            }
        };
    }
    // The head of a successful event stream, without a length.
    static std::string stream_head() {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";
    }

    // A stream chunk whose first choice's delta holds `content`.
    static std::string chunk(std::string_view content) {
        return "{\"id\":\"c\",\"object\":\"chat.completion.chunk\",\"choices\":[{\"index\":0,"
               "\"delta\":{\"content\":" +
               json_string(content) + "},\"finish_reason\":null}]}";
    }
    // The last chunk of an answer: an empty delta with a finish reason.
    static std::string finish_chunk() {
        return "{\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"stop\"}]}";
    }
    // A whole streamed answer: the pieces, the finish chunk and "[DONE]".
    static std::vector<std::string> answer_chunks(const std::vector<std::string>& pieces) {
        std::vector<std::string> out;
        for (const auto& p : pieces) out.push_back(chunk(p));
        out.push_back(finish_chunk());
        out.push_back("[DONE]");
        return out;
    }

    static std::string json_string(std::string_view text) {
        std::string out;
        json::write_json_string(out, text);
        return out;
    }
    static std::string completion_body(std::string_view content_json, std::string_view model) {
        return "{\"id\":\"chatcmpl-1\",\"object\":\"chat.completion\",\"created\":1,\"model\":" +
               json_string(model) +
               ",\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":" +
               std::string(content_json) + "},\"finish_reason\":\"stop\"}]}";
    }

  private:
    void answer(const Request& r, Connection& c) {
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            if (script_.empty())
                reply = status("500 Internal Server Error", "no reply scripted", "");
            else
                reply = script_[std::min(next_++, script_.size() - 1)];
        }
        reply(r, c);
    }

    mutable std::mutex mutex_;
    std::vector<Reply> script_;
    std::size_t next_ = 0;
    LocalHttpServer server_;  // last: stops before the script goes
};

}  // namespace kelmora::testing
