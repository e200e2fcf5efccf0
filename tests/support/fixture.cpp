/*
 * Runs the real start-up on a headless shell and turns asynchronous command answers into plain
 * return values. The different call forms end in one dispatch routine, which builds the call,
 * hands it to the command table and blocks until the responder has delivered. Construction
 * finishes only after start-up and the reminder loop's first pass. Small helpers for directories,
 * files and captured log lines stand beside it.
 */
#include "support/fixture.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>

#include <boost/json/parse.hpp>

#include "app.hpp"
#include "command_table.hpp"
#include "json/parse.hpp"
#include "json/writer.hpp"
#include "log.hpp"
#include "reminders/loop.hpp"
#include "util.hpp"

namespace kelmora::testing {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the directory already exists, so another number is
    // drawn; other failures throw and end the loop.
    for (;;) {
        path_ = base / ("kelmora-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_))
            break;
    }
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string file_text(const std::filesystem::path& path) {
    // A stream that failed to open equals the end iterator at once, which gives an empty string
    // instead of an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

boost::json::value Reply::value() const {
    return boost::json::parse(json);
}

std::string Reply::error() const {
    if (ok)
        return {};
    auto v = boost::json::parse(json);
    // The JSON text "gone" comes back without its quotes; an error that is an object or a number
    // is returned as its raw JSON.
    return v.is_string() ? std::string(v.get_string()) : json;
}

std::ostream& operator<<(std::ostream& os, const Reply& r) {
    return os << (r.ok ? "ok " : "error ") << r.json;
}

Backend::Backend(std::filesystem::path data_dir, shell::HeadlessShell::Options options) {
    if (data_dir.empty()) {
        owned_dir_ = std::make_unique<TempDir>();
        // Only a name below the temporary directory; nothing in this constructor creates it before
        // the start-up runs.
        data_dir_ = owned_dir_->path() / "com.kelmora.app";
    } else {
        data_dir_ = std::move(data_dir);
    }
    runtime_ = std::move(*Runtime::build());
    if (!options.app_data_dir)
        options.app_data_dir = data_dir_;
    if (!options.on_exit)
        options.on_exit = [](int) {};
    shell_ = std::make_shared<shell::HeadlessShell>(*runtime_, std::move(options));
    app_ = AppHandle(shell_);
    // The plugins come before the start-up, as in the program.
    for (auto& plugin : builtin_plugins()) shell_->plugins().add(std::move(plugin));
    auto ok = setup_app(app_);
    if (!ok)
        throw std::runtime_error(ok.error());
    // The reminder loop's first pass runs at once; waiting for it keeps it out of the test's
    // way (the next one comes 60 seconds later).
    if (auto loop = app_.state<reminders::ReminderLoopStatus>();
        loop && !loop->wait_for_passes(1, std::chrono::seconds(30)))
        throw std::runtime_error("the reminder loop did not run its first pass");
}

Backend::~Backend() {
    // Runs while the shell, the handle and the directory still exist. The members then go in
    // reverse order, so an owned temporary directory is removed last.
    runtime_->shutdown();
}

Reply Backend::dispatch(std::string_view name, ipc::Payload payload,
                        std::vector<json::DuplicateKey> duplicates,
                        std::vector<json::ByteArray> byte_arrays) {
    // A synchronous command answers before invoke_handler returns; an asynchronous one from
    // another thread, later.
    struct Pending {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<Reply> reply;
    };
    // Shared with the responder, so an answer that comes after the timeout below still finds live
    // memory when this function has already thrown.
    auto pending = std::make_shared<Pending>();
    ipc::Call call{std::string(name),
                   std::move(payload),
                   app_,
                   ipc::Responder([pending](ipc::Answer a) {
                       std::lock_guard lock(pending->mutex);
                       pending->reply.emplace(Reply{a.ok, std::move(a.json)});
                       pending->answered.notify_one();
                   }),
                   std::move(duplicates),
                   std::move(byte_arrays)};
    if (!invoke_handler(call))
        reject_unknown_command(call);
    // Locked only now: a synchronous command's responder takes this mutex on this same thread, and
    // holding it earlier would deadlock. The predicate catches an answer that came before the wait
    // began.
    std::unique_lock lock(pending->mutex);
    if (!pending->answered.wait_for(lock, std::chrono::seconds(60),
                                    [&] { return pending->reply.has_value(); }))
        throw std::runtime_error("command " + std::string(name) + " did not answer");
    return std::move(*pending->reply);
}

Reply Backend::call(std::string_view name, std::string_view args_json) {
    // Parsed as the page's message is, so that keys given twice are known.
    auto parsed = json::parse_json(args_json, ipc::kMaxArgumentDepth, json::ByteArrays::Apart);
    if (!parsed)
        throw std::invalid_argument("test arguments are no JSON: " + parsed.error());
    return dispatch(name, std::move(parsed->value), std::move(parsed->duplicates),
                    std::move(parsed->byte_arrays));
}

Reply Backend::call_message(std::string_view message, shell::StagedBytes& staged) {
    // Only a holder for what the message yields; dispatch builds its own call with a working
    // responder, so this one is left empty.
    ipc::Call call{{}, boost::json::value(boost::json::object()), app_, {}};
    if (auto read = shell::read_page_message(message, staged, call); !read)
        return Reply{false, json::to_json(cat("malformed call from the page: ", read.error()))};
    return dispatch(call.name, std::move(call.payload), std::move(call.duplicates),
                    std::move(call.byte_arrays));
}

Reply Backend::call_value(std::string_view name, const boost::json::value& args) {
    // No duplicates to pass on, since a boost::json object holds a key only once.
    return dispatch(name, args);
}

Reply Backend::call_bytes(std::string_view name, std::vector<std::uint8_t> bytes) {
    return dispatch(name, std::move(bytes));
}

struct LogCapture::Impl {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture() : impl_(std::make_shared<Impl>()) {
    // The sink owns a share of Impl, so the lines stay valid for as long as the sink does.
    log::set_sink([impl = impl_](log::Level level, std::string_view target, std::string_view msg) {
        std::lock_guard lock(impl->mutex);
        impl->lines.push_back({level == log::Level::Error, std::string(target), std::string(msg)});
    });
}

LogCapture::~LogCapture() {
    log::set_sink({});
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lines;
}

std::vector<std::string> LogCapture::messages(std::string_view target) const {
    std::vector<std::string> out;
    // Works on the copy lines() makes under the lock, so logging can go on during the loop.
    for (const auto& l : lines())
        if (l.target == target)
            out.push_back(l.message);
    return out;
}

}  // namespace kelmora::testing
