// kelmora-test-bridge: the real backend behind HTTP on 127.0.0.1, for end-to-end tests and
// outside scripts. Never installed.
//
//   POST /invoke/<command>   body: the JSON argument object -> 200 result JSON | 400 error string
//   GET  /events             server-sent events: data: {"event": NAME, "payload": ...}
//   GET  /__bridge/callbacks server-sent events: data: {"callback": ID, "value": ...}, the
//                            messages of the channels the page passed (download progress),
//                            numbered by their ids; an answer's header X-Kelmora-Callbacks-Sent
//                            gives the number of the last message sent before it
//   GET  /__bridge/recorded  what the headless shell recorded (notifications, opened, analytics,
//                            window)
//   POST /__bridge/tray/<id> chooses that tray menu entry
//   KELMORA_BRIDGE_DIALOG_ANSWER (environment): the absolute path every file and folder dialog
//                            answers; unset, dialogs are cancelled
//   KELMORA_BRIDGE_UPDATE_ENDPOINT, _CA, _PUBKEY (environment): the manifest address the updater
//                            asks, the certificate authority it trusts for it, and the update
//                            key; unset, the updater has no address and never goes online
//   KELMORA_BRIDGE_UPDATE_INSTALL_PATH (environment): the program an installation would replace;
//                            unset, none (the installation step refuses)
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "app.hpp"
#include "bridge_exit.hpp"
#include "bridge_routes.hpp"
#include "command_table.hpp"
#include "json/parse.hpp"
#include "json/writer.hpp"
#include "log.hpp"
#include "runtime.hpp"
#include "shell/asset_scope.hpp"
#include "shell/headless.hpp"
#include "shell/plugins/updater.hpp"

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

using namespace kelmora;

// The program's updater settings with the address, authority, key and installed program a test
// names. An installation never replaces the bridge itself.
update::UpdaterSettings bridge_updater_settings() {
    auto s = shell::plugins::configured_updater_settings();
    const char* endpoint = std::getenv("KELMORA_BRIDGE_UPDATE_ENDPOINT");
    s.endpoint = endpoint ? endpoint : "";
    if (const char* ca = std::getenv("KELMORA_BRIDGE_UPDATE_CA"); ca && *ca)
        s.https.ca_file = ca;
    if (const char* key = std::getenv("KELMORA_BRIDGE_UPDATE_PUBKEY"); key && *key)
        s.pubkey = key;
    const char* install = std::getenv("KELMORA_BRIDGE_UPDATE_INSTALL_PATH");
    s.install_path = install ? install : "";
    return s;
}

// Synchronous commands run one after another on one thread, as on the desktop's main thread.
class MainThread {
  public:
    MainThread() : work_(io_.get_executor()), thread_([this] { io_.run(); }) {}
    ~MainThread() {
        work_.reset();
        io_.stop();
        thread_.join();
    }
    template <class F>
    void post(F&& f) {
        asio::post(io_, std::forward<F>(f));
    }

  private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
};

// Every published line is numbered, one count per hub; a subscriber receives the lines published
// after it subscribed, with their numbers, and first the number reached when it subscribed.
class EventHub {
  public:
    void publish(std::string line) {
        std::lock_guard lock(mutex_);
        ++published_;
        for (auto& q : queues_) q->push(published_, line);
    }
    std::uint64_t published() {
        std::lock_guard lock(mutex_);
        return published_;
    }
    struct Queue {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<std::pair<std::uint64_t, std::string>> lines;
        void push(std::uint64_t number, std::string l) {
            {
                std::lock_guard lock(mutex);
                lines.emplace_back(number, std::move(l));
            }
            cv.notify_one();
        }
    };
    // The new queue and the number of lines published before it.
    std::pair<std::shared_ptr<Queue>, std::uint64_t> subscribe() {
        auto q = std::make_shared<Queue>();
        std::lock_guard lock(mutex_);
        queues_.push_back(q);
        return {q, published_};
    }
    void unsubscribe(const std::shared_ptr<Queue>& q) {
        std::lock_guard lock(mutex_);
        std::erase(queues_, q);
    }

  private:
    std::mutex mutex_;
    std::uint64_t published_ = 0;
    std::vector<std::shared_ptr<Queue>> queues_;
};

// The command name is the percent-decoded rest of the path; a malformed escape is kept as sent.
std::string command_name(std::string_view encoded) {
    return shell::percent_decode(encoded).value_or(std::string(encoded));
}

constexpr std::uint64_t kMaxBodyBytes = std::uint64_t{256} << 20;

// Calls back into the page: every delivery goes to the callback stream, where the page's script
// hands it to the callback of that id.
class StreamPageLink : public shell::PageLink {
  public:
    explicit StreamPageLink(EventHub& hub) : hub_(hub) {}
    void deliver(std::uint64_t callback_id, std::string json) override {
        std::string line = "{\"callback\":";
        json::write_json_uint(line, callback_id);
        line += ",\"value\":";
        line += json;
        line += '}';
        hub_.publish(std::move(line));
    }

  private:
    EventHub& hub_;
};

struct Bridge {
    std::shared_ptr<shell::HeadlessShell> shell;
    AppHandle app;
    MainThread main;
    EventHub events;
    EventHub callbacks;
    std::shared_ptr<StreamPageLink> page = std::make_shared<StreamPageLink>(callbacks);
};

// The body is the JSON argument object, parsed as the page's own messages are (a body that is
// not JSON is refused before any command sees it), or raw bytes sent as
// "application/octet-stream".
ipc::Answer invoke(Bridge& bridge, std::string name, const std::string& body, bool raw_bytes) {
    json::ParsedJson parsed{boost::json::object(), {}};
    ipc::Payload payload;
    if (raw_bytes) {
        payload = std::vector<std::uint8_t>(body.begin(), body.end());
    } else if (!body.empty()) {
        auto read = json::parse_json(body, ipc::kMaxArgumentDepth, json::ByteArrays::Apart);
        if (!read) {
            ipc::Answer refused{false, {}};
            json::write_json_string(refused.json, "the request body is not JSON: " + read.error());
            return refused;
        }
        parsed = std::move(*read);
    }
    if (!raw_bytes)
        payload = std::move(parsed.value);
    auto promise = std::make_shared<std::promise<ipc::Answer>>();
    auto future = promise->get_future();
    auto call = std::make_shared<ipc::Call>(
        ipc::Call{std::move(name), std::move(payload), bridge.app,
                  ipc::Responder([promise](ipc::Answer a) { promise->set_value(std::move(a)); }),
                  std::move(parsed.duplicates), std::move(parsed.byte_arrays)});
    bridge.main.post([&bridge, call] {
        if (bridge::route_plugin_call(bridge.app, *call, bridge.page))
            return;
        if (!invoke_handler(*call))
            reject_unknown_command(*call);
    });
    return future.get();
}

// Each line goes with its number as the event's id. With `say_count`, the first event,
// {"published": N}, says how many lines came before.
void serve_events(EventHub& hub, tcp::socket& socket, bool say_count) {
    auto [queue, before] = hub.subscribe();
    std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
        "Access-Control-Allow-Origin: *\r\nConnection: keep-alive\r\n\r\n: connected\n\n";
    if (say_count)
        head += "id: " + std::to_string(before) + "\ndata: {\"published\":" +
                std::to_string(before) + "}\n\n";
    boost::system::error_code ec;
    asio::write(socket, asio::buffer(head), ec);
    while (!ec) {
        std::unique_lock lock(queue->mutex);
        queue->cv.wait_for(lock, std::chrono::seconds(15), [&] { return !queue->lines.empty(); });
        std::deque<std::pair<std::uint64_t, std::string>> lines;
        lines.swap(queue->lines);
        lock.unlock();
        std::string out;
        if (lines.empty())
            out = ": keep-alive\n\n";
        for (auto& [number, l] : lines)
            out += "id: " + std::to_string(number) + "\ndata: " + l + "\n\n";
        asio::write(socket, asio::buffer(out), ec);
    }
    hub.unsubscribe(queue);
}

// Sends the page's file as the body, read in chunks as the socket takes them. True when the
// connection stays open for the next request; false when it ends, or when the file cannot be
// opened (the page is then a 404 without a file, still to be sent).
bool serve_file(tcp::socket& socket, const http::request<http::string_body>& req,
                bridge::Page& page, boost::system::error_code& ec) {
    std::ifstream in(page.file, std::ios::binary);
    std::error_code size_ec;
    auto size = std::filesystem::file_size(page.file, size_ec);
    if (!in || size_ec) {
        page = bridge::Page{http::status::not_found,
                            {{"Content-Type", "text/plain"}},
                            "cannot read " + page.file.string()};
        return false;
    }
    http::response<http::empty_body> head;
    head.version(req.version());
    head.keep_alive(req.keep_alive());
    head.result(page.status);
    head.set(http::field::access_control_allow_origin, "*");
    for (auto& [k, v] : page.headers) head.set(k, v);
    head.content_length(size);
    http::response_serializer<http::empty_body> serializer(head);
    http::write_header(socket, serializer, ec);
    std::vector<char> chunk(std::size_t{1} << 18);
    // Exactly the announced length: a file that grew meanwhile is cut, one that shrank ends the
    // connection early.
    for (std::uint64_t left = size; !ec && left > 0;) {
        in.read(chunk.data(),
                static_cast<std::streamsize>(std::min<std::uint64_t>(left, chunk.size())));
        auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            return false;
        asio::write(socket, asio::buffer(chunk.data(), got), ec);
        left -= got;
    }
    if (!ec && !req.keep_alive())
        ec = asio::error::eof;
    return !ec;
}

// Runs `f` on the main thread, where the tray's handler and the commands run, and waits for it.
template <class F>
void on_main_thread(Bridge& bridge, F f) {
    std::promise<void> done;
    bridge.main.post([&] {
        f();
        done.set_value();
    });
    done.get_future().get();
}

void serve(Bridge& bridge, tcp::socket socket) {
    boost::beast::flat_buffer buffer;
    boost::system::error_code ec;
    for (;;) {
        // Image uploads come as arrays of numbers, several times the image's size.
        http::request_parser<http::string_body> parser;
        parser.body_limit(kMaxBodyBytes);
        http::read(socket, buffer, parser, ec);
        if (ec == http::error::body_limit) {
            http::response<http::string_body> res{http::status::payload_too_large, 11};
            res.set(http::field::access_control_allow_origin, "*");
            res.set(http::field::content_type, "application/json");
            res.body() = "\"the request body is larger than 256 MiB\"";
            res.keep_alive(false);
            res.prepare_payload();
            http::write(socket, res, ec);
            return;
        }
        if (ec)
            return;
        auto req = parser.release();
        std::string target(req.target());
        if (req.method() == http::verb::get && target == "/events") {
            serve_events(bridge.events, socket, false);
            return;
        }
        if (req.method() == http::verb::get && target == "/__bridge/callbacks") {
            serve_events(bridge.callbacks, socket, true);
            return;
        }
        http::response<http::string_body> res;
        res.version(req.version());
        res.keep_alive(req.keep_alive());
        res.set(http::field::access_control_allow_origin, "*");
        if (req.method() == http::verb::options) {
            res.result(http::status::no_content);
            res.set(http::field::access_control_allow_methods, "GET, POST, OPTIONS");
            res.set(http::field::access_control_allow_headers, "Content-Type");
        } else if (req.method() == http::verb::get && target == "/__bridge/recorded") {
            res.result(http::status::ok);
            res.set(http::field::content_type, "application/json");
            res.body() = bridge::recorded_json(*bridge.shell);
        } else if (req.method() == http::verb::post && target.starts_with("/__bridge/tray/")) {
            auto id = command_name(std::string_view(target).substr(15));
            res.set(http::field::content_type, "application/json");
            if (bridge::is_tray_entry(*bridge.shell, id)) {
                on_main_thread(bridge, [&] { bridge.shell->select_tray_item(id); });
                res.result(http::status::ok);
                res.body() = "null";
            } else {
                res.result(http::status::not_found);
                std::string text;
                json::write_json_string(text, "no tray menu entry " + id);
                res.body() = std::move(text);
            }
        } else if (req.method() == http::verb::post && target.starts_with("/invoke/")) {
            auto type = req[http::field::content_type];
            bool raw = type.substr(0, type.find(';')) == "application/octet-stream";
            auto answer = invoke(bridge, command_name(target.substr(8)), req.body(), raw);
            // The channel messages sent before the answer: the page takes the answer once it
            // has received them, as the desktop shell delivers both in one stream.
            res.set("X-Kelmora-Callbacks-Sent", std::to_string(bridge.callbacks.published()));
            res.result(answer.ok ? http::status::ok : http::status::bad_request);
            res.set(http::field::content_type, "application/json");
            res.body() = std::move(answer.json);
        } else if (req.method() == http::verb::get) {
            auto page = bridge::serve_get(bridge.app, target);
            if (!page.file.empty()) {
                if (serve_file(socket, req, page, ec))
                    continue;
                if (!page.file.empty())
                    return;  // sent (the connection ends) or broken off
            }
            res.result(page.status);
            for (auto& [k, v] : page.headers) res.set(k, v);
            res.body() = std::move(page.body);
        } else {
            res.result(http::status::method_not_allowed);
        }
        res.prepare_payload();
        http::write(socket, res, ec);
        if (ec || !req.keep_alive())
            return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    bridge::take_end_signals();  // before the run time starts its threads
    unsigned short port = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--port")
            port = static_cast<unsigned short>(std::atoi(argv[i + 1]));
    if (std::getenv("KELMORA_LOG"))
        log::install_stderr_sink();

    auto runtime = Runtime::build();
    if (!runtime) {
        std::fprintf(stderr, "Failed building the Runtime: %s\n", runtime.error().c_str());
        return 1;
    }
    shell::HeadlessShell::Options options;
    // Events reach the page through the event stream; nothing here reads the shell's record.
    options.record_events = false;
    // An exit (the tray's "quit", the process plugin) lets the answer of the call that asked for it
    // go out first.
    options.on_exit = [](int code) {
        std::thread([code] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            bridge::end_process(code);
        }).detach();
    };
    auto shell = std::make_shared<shell::HeadlessShell>(**runtime, options);
    if (const char* answer = std::getenv("KELMORA_BRIDGE_DIALOG_ANSWER"); answer && *answer) {
        std::filesystem::path path(answer);
        if (!path.is_absolute()) {
            std::fprintf(stderr, "KELMORA_BRIDGE_DIALOG_ANSWER must be an absolute path: %s\n",
                         answer);
            return 2;
        }
        shell->set_folder_answer(path);
    }
    // The plugins come before the start-up, as in the program; analytics are only recorded, and
    // updates come only from the manifest a test names.
    for (auto& plugin : builtin_plugins())
        if (plugin->name() != "aptabase")
            shell->plugins().add(std::move(plugin));
    shell->plugins().add(bridge::make_recording_analytics_plugin());
    shell->plugins().add(shell::plugins::make_updater_plugin(bridge_updater_settings()));
    Bridge bridge{shell, AppHandle(shell), {}, {}, {}};
    shell->listen([&bridge](std::string_view event, std::string_view payload) {
        std::string line = "{\"event\":";
        json::write_json_string(line, event);
        line += ",\"payload\":";
        line += payload;
        line += '}';
        bridge.events.publish(std::move(line));
    });

    // The start-up runs on the main thread before any call is served.
    std::promise<std::expected<void, std::string>> setup;
    bridge.main.post([&] { setup.set_value(setup_app(bridge.app)); });
    if (auto ok = setup.get_future().get(); !ok) {
        std::fprintf(stderr, "%s\n", ok.error().c_str());
        return 101;
    }

    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    std::printf("listening on http://127.0.0.1:%u\n", acceptor.local_endpoint().port());
    std::fflush(stdout);
    for (;;) {
        tcp::socket socket(io);
        acceptor.accept(socket);
        std::thread([&bridge, s = std::move(socket)]() mutable {
            serve(bridge, std::move(s));
        }).detach();
    }
}
