#include "shell/headless.hpp"

#include <cstdlib>

namespace kelmora::shell {

HeadlessShell::HeadlessShell(Runtime& runtime, Options options)
    : Shell(runtime), options_(std::move(options)) {}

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

void HeadlessShell::set_folder_answer(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex_);
    folder_answer_ = std::move(path);
}

std::expected<std::filesystem::path, std::string> HeadlessShell::do_app_data_dir() const {
    if (options_.app_data_dir) return *options_.app_data_dir;
    return Shell::do_app_data_dir();
}

std::expected<std::filesystem::path, std::string> HeadlessShell::do_resource_dir() const {
    if (options_.resource_dir) return *options_.resource_dir;
    return Shell::do_resource_dir();
}

void HeadlessShell::do_emit_to_windows(std::string_view event, std::string_view payload_json) {
    std::lock_guard lock(mutex_);
    emitted_.push_back({std::string(event), std::string(payload_json)});
}

bool HeadlessShell::do_show_and_focus_main_window() {
    if (!options_.has_main_window) return false;
    ++window_shows_;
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
        std::lock_guard lock(mutex_);
        notifications_.push_back(n);
    }
    if (options_.desktop_notifications) return Shell::do_notify(n);
    return {};
}

void HeadlessShell::do_pick_folder(std::string,
                                   std::function<void(std::optional<std::filesystem::path>)> done) {
    std::optional<std::filesystem::path> answer;
    {
        std::lock_guard lock(mutex_);
        answer = folder_answer_;
    }
    done(std::move(answer));
}

std::expected<void, std::string> HeadlessShell::do_open_with_system(const std::string& target) {
    std::lock_guard lock(mutex_);
    opened_.push_back(target);
    return {};
}

std::expected<void, std::string> HeadlessShell::do_reveal_in_folder(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    opened_.push_back(file.parent_path().string());
    return {};
}

}  // namespace kelmora::shell
