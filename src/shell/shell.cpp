/*
 * Fans events out to windows, page subscriptions and backend listeners, in that order, and
 * supplies the default desktop hooks a concrete shell may override. The listener list is the state
 * guarded here by a mutex; callbacks run on a copy, outside the lock. Opening and revealing block
 * the caller until the helper program or the bus answers, and revealing falls back to opening the
 * folder.
 */
#include "shell/shell.hpp"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "shell/gobject_ref.hpp"
#include "shell/page_events.hpp"
#include "shell/plugin.hpp"
#include "util.hpp"

extern char** environ;

namespace kelmora::shell {

Shell::Shell(Runtime& runtime)
    : runtime_(runtime),
      plugins_(std::make_unique<PluginRegistry>()),
      page_events_(std::make_unique<PageEvents>()) {}

// Defined here because the header only forward-declares PluginRegistry and PageEvents, and
// unique_ptr needs the complete types to delete them.
Shell::~Shell() = default;

void Shell::pick_folder(std::string title,
                        std::function<void(std::optional<std::filesystem::path>)> done) {
    FileDialog dialog;
    dialog.title = std::move(title);
    dialog.directory = true;
    do_file_dialog(std::move(dialog), [done = std::move(done)](
                                          std::optional<std::vector<std::filesystem::path>> paths) {
        // An empty selection counts as a cancel, so front() is never called on an empty list.
        if (!paths || paths->empty())
            done(std::nullopt);
        else
            done(std::move(paths->front()));
    });
}

void Shell::exit(int code) {
    plugins_->before_exit();
    do_exit(code);
}

// Copies the callbacks so that one of them can call listen or unlisten without deadlocking on the
// non-recursive mutex. A listener removed after the copy may therefore still get that event.
std::vector<EventListener> Shell::listeners() const {
    std::vector<EventListener> found;
    std::lock_guard lock(listeners_mutex_);
    for (const auto& [id, l] : listeners_) found.push_back(l);
    return found;
}

void Shell::emit(std::string_view event, std::string_view payload_json) {
    do_emit_to_windows(event, payload_json);
    page_events_->deliver(event, payload_json);
    for (auto& l : listeners()) l(event, payload_json);
}

void Shell::emit_when_listened(std::string_view event, std::string_view payload_json) {
    do_emit_to_windows(event, payload_json);
    page_events_->deliver_or_hold(event, payload_json);
    for (auto& l : listeners()) l(event, payload_json);
}

void Shell::emit_made(std::string_view event, std::function<std::string()> make_payload) {
    auto payload = std::make_shared<MadePayload>(std::move(make_payload));
    do_emit_made_to_windows(event, *payload);
    std::size_t waiting = page_events_->deliver_made(event, payload);
    auto found = listeners();
    // Made even when nobody takes it: a maker may have state to let go of.
    if (waiting == 0 || !found.empty()) {
        // With two takers waiting and no listeners, the text is left for them to make later; with
        // one listener it is made here, whatever the count.
        const std::string& text = payload->get();
        for (auto& l : found) l(event, text);
    }
}

void Shell::do_emit_made_to_windows(std::string_view event, MadePayload& payload) {
    do_emit_to_windows(event, payload.get());
}

std::size_t Shell::listen(EventListener listener) {
    std::lock_guard lock(listeners_mutex_);
    // Ids only count up, so a stale id passed to unlisten matches nothing and does no harm.
    std::size_t id = next_listener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Shell::unlisten(std::size_t id) {
    std::lock_guard lock(listeners_mutex_);
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

std::expected<std::filesystem::path, std::string> Shell::do_app_data_dir() const {
    return xdg_app_data_dir();
}

std::expected<void, std::string> Shell::do_open_with_system(const std::string& target) {
    // xdg-open receives the target as one argument; no shell ever sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) below.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0)
        return std::unexpected(cat("Failed to start xdg-open: ", std::strerror(rc)));
    int status = 0;
    // Waiting reaps the child, which would otherwise stay a zombie, and yields its exit status; a
    // signal that interrupts the wait just restarts it.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::unexpected(cat("Failed to wait for xdg-open: ", std::strerror(errno)));
    }
    // Death by a signal is a failure too, and WEXITSTATUS means something only after a normal
    // exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::unexpected(cat("xdg-open could not open ", target));
    return {};
}

namespace {

// Asks the desktop's file manager to show `file` selected (the freedesktop FileManager1 interface).
bool show_in_file_manager(const std::filesystem::path& file) {
    GError* raw = nullptr;
    GObjectRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!bus)
        return false;
    GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    if (!uri)
        return false;
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&items, "s", uri.get());
    // GLib expects the error pointer to be null on entry to a call.
    raw = nullptr;
    // The floating parameters, builder included, are consumed by the call, so only the reply needs
    // releasing. No answer within 5000 ms counts as failure.
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw);
    error.reset(raw);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

std::expected<void, std::string> Shell::do_reveal_in_folder(const std::filesystem::path& file) {
    if (show_in_file_manager(file))
        return {};
    // Without a file manager on the bus, the containing folder is opened instead.
    return do_open_with_system(file.parent_path().string());
}

std::expected<std::filesystem::path, std::string> xdg_app_data_dir() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // A relative value is ignored like an unset one: XDG_DATA_HOME=data with HOME=/home/u gives
    // /home/u/.local/share/com.kelmora.app.
    if (data_home && *data_home && std::filesystem::path(data_home).is_absolute()) {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return std::unexpected(std::string("no home directory (HOME is not set)"));
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "com.kelmora.app";
}

}  // namespace kelmora::shell
