/*
 * Stands in for a desktop: what is asked of notifications, windows, the tray, dialogs and the
 * system opener is kept in members, which public getters hand back as copies. One mutex guards
 * these records and the preset dialog answer; the options are only read after construction.
 * Callbacks run with the lock released, so they may call back into this object.
 */
#include "shell/headless.hpp"

#include <cstdlib>

#include "shell/page_events.hpp"
#include "util.hpp"

namespace kelmora::shell {

HeadlessShell::HeadlessShell(Runtime& runtime, Options options)
    : Shell(runtime), options_(std::move(options)) {}

// The copy is made before the guard unlocks, so a caller can walk it while other threads go on
// recording.
std::vector<HeadlessShell::Emitted> HeadlessShell::emitted() const {
    std::lock_guard lock(mutex_);
    return emitted_;
}

std::vector<Notification> HeadlessShell::notifications() const {
    std::lock_guard lock(mutex_);
    return notifications_;
}

std::vector<std::string> HeadlessShell::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

// A dialog does not use the answer up: it serves each file dialog until the next call here.
void HeadlessShell::set_folder_answer(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex_);
    folder_answer_ = std::move(path);
}

std::expected<std::filesystem::path, std::string> HeadlessShell::do_app_data_dir() const {
    if (options_.app_data_dir)
        return *options_.app_data_dir;
    return Shell::do_app_data_dir();
}

void HeadlessShell::do_emit_to_windows(std::string_view event, std::string_view payload_json) {
    if (!options_.record_events)
        return;
    std::lock_guard lock(mutex_);
    emitted_.push_back({std::string(event), std::string(payload_json)});
}

// Recording makes the payload at once, on this thread; a later get() returns the same text.
void HeadlessShell::do_emit_made_to_windows(std::string_view event, MadePayload& payload) {
    // Without a record nothing here needs the payload: the page's links make it when they send.
    if (options_.record_events)
        do_emit_to_windows(event, payload.get());
}

bool HeadlessShell::do_show_and_focus_main_window() {
    if (!options_.has_main_window)
        return false;
    // Atomic, as window_shows() reads it without the lock. The two entries below share one lock,
    // so no other call's entry falls between them.
    ++window_shows_;
    std::lock_guard lock(mutex_);
    window_calls_.push_back("show main");
    window_calls_.push_back("set_focus main");
    return true;
}

void HeadlessShell::do_exit(int code) {
    if (options_.on_exit)
        options_.on_exit(code);
    else
        std::exit(code);
}

std::expected<void, std::string> HeadlessShell::do_notify(const Notification& n) {
    {
        // The scope ends the lock before the base class talks to the notification server; the
        // entry stays recorded even if that fails.
        std::lock_guard lock(mutex_);
        notifications_.push_back(n);
    }
    if (options_.desktop_notifications)
        return Shell::do_notify(n);
    return {};
}

bool HeadlessShell::do_show_window(std::string_view label) {
    // Any label but "main", or a shell without a main window, gives false and leaves no record.
    if (!options_.has_main_window || label != "main")
        return false;
    std::lock_guard lock(mutex_);
    window_calls_.push_back(cat("show ", label));
    return true;
}

bool HeadlessShell::do_focus_window(std::string_view label) {
    if (!options_.has_main_window || label != "main")
        return false;
    std::lock_guard lock(mutex_);
    window_calls_.push_back(cat("set_focus ", label));
    return true;
}

std::vector<std::string> HeadlessShell::do_window_labels() const {
    if (!options_.has_main_window)
        return {};
    return {"main"};
}

std::optional<WindowState> HeadlessShell::do_window_state(std::string_view label) const {
    if (!options_.has_main_window || label != "main")
        return std::nullopt;
    WindowState s;
    s.label = "main";
    s.title = "Kelmora";
    s.visible = true;
    s.width = s.inner_width = 1200;
    s.height = s.inner_height = 800;
    return s;
}

std::vector<std::string> HeadlessShell::window_calls() const {
    std::lock_guard lock(mutex_);
    return window_calls_;
}

std::expected<void, std::string> HeadlessShell::do_build_tray(TrayMenu menu) {
    std::lock_guard lock(mutex_);
    tray_ = std::move(menu);
    return {};
}

std::optional<std::vector<TrayMenuItem>> HeadlessShell::tray_items() const {
    std::lock_guard lock(mutex_);
    // No menu gives nullopt, while a menu without entries gives an empty vector.
    if (!tray_)
        return std::nullopt;
    return tray_->items;
}

void HeadlessShell::select_tray_item(std::string_view id) {
    // Copied out under the lock and called after it: the handler may reach methods that lock
    // mutex_, which is not recursive. The id is passed on without a look at the items.
    std::function<void(std::string_view)> handler;
    {
        std::lock_guard lock(mutex_);
        if (tray_)
            handler = tray_->on_select;
    }
    if (handler)
        handler(id);
}

void HeadlessShell::do_file_dialog(
    FileDialog dialog,
    std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) {
    // Stays nullopt, a cancel, unless a path is set, which becomes a list of one. The callback
    // runs before this method returns.
    std::optional<std::vector<std::filesystem::path>> answer;
    {
        std::lock_guard lock(mutex_);
        file_dialogs_.push_back(std::move(dialog));
        if (folder_answer_)
            answer = std::vector{*folder_answer_};
    }
    done(std::move(answer));
}

void HeadlessShell::do_message_dialog(MessageDialog dialog, std::function<void(bool)> done) {
    {
        std::lock_guard lock(mutex_);
        message_dialogs_.push_back(std::move(dialog));
    }
    done(true);
}

std::vector<FileDialog> HeadlessShell::file_dialogs() const {
    std::lock_guard lock(mutex_);
    return file_dialogs_;
}

std::vector<MessageDialog> HeadlessShell::message_dialogs() const {
    std::lock_guard lock(mutex_);
    return message_dialogs_;
}

void HeadlessShell::record_analytics(std::string name, std::optional<std::string> props_json) {
    std::lock_guard lock(mutex_);
    analytics_.push_back({std::move(name), std::move(props_json)});
}

std::vector<HeadlessShell::AnalyticsRecord> HeadlessShell::analytics() const {
    std::lock_guard lock(mutex_);
    return analytics_;
}

std::expected<void, std::string> HeadlessShell::do_open_with_system(const std::string& target) {
    std::lock_guard lock(mutex_);
    opened_.push_back(target);
    return {};
}

std::expected<void, std::string> HeadlessShell::do_reveal_in_folder(
    const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    // The folder joins the list of opened targets: revealing /a/b.txt records /a.
    opened_.push_back(file.parent_path().string());
    return {};
}

}  // namespace kelmora::shell
