#pragma once
// What the backend needs of the desktop: paths, managed state, events to the page, the window,
// notifications, dialogs and the system opener. The GTK shell serves it in the product; the
// headless shell serves it in tests and in the test bridge. Public methods are non-virtual and
// forward to small virtual hooks.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "ipc/json_writer.hpp"

namespace kelmora {
class Runtime;
}

namespace kelmora::shell {

// The managed states, looked up by type.
class StateRegistry {
public:
    // Adds a state; false (and nothing changes) when one of that type is already there.
    template <class T>
    bool manage(std::shared_ptr<T> state) {
        std::lock_guard lock(mutex_);
        return states_.emplace(std::type_index(typeid(T)), std::move(state)).second;
    }
    template <class T>
    std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

using EventListener = std::function<void(std::string_view event, std::string_view payload_json)>;

struct Notification {
    std::string title;
    std::string body;
};

class Shell {
public:
    explicit Shell(Runtime& runtime) : runtime_(runtime) {}
    virtual ~Shell() = default;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    Runtime& runtime() const { return runtime_; }
    StateRegistry& states() { return states_; }

    // $XDG_DATA_HOME/com.kelmora.app (default ~/.local/share/com.kelmora.app).
    std::expected<std::filesystem::path, std::string> app_data_dir() const { return do_app_data_dir(); }
    // The folder that holds the program's resources (CHANGELOG.md).
    std::expected<std::filesystem::path, std::string> resource_dir() const { return do_resource_dir(); }

    // Sends an event to every window and every backend listener. The payload is JSON text.
    void emit(std::string_view event, std::string_view payload_json);
    template <class T>
    void emit_json(std::string_view event, const T& payload) {
        emit(event, ipc::to_json(payload));
    }
    // Backend listeners (the test bridge's event stream); returns an id for unlisten.
    std::size_t listen(EventListener listener);
    void unlisten(std::size_t id);

    // Shows the window labelled "main" and gives it the focus; false when there is no such window.
    bool show_and_focus_main_window() { return do_show_and_focus_main_window(); }
    // Ends the process with `code` (after the event loop has stopped, in the GTK shell).
    void exit(int code) { do_exit(code); }

    // A desktop notification; an error when no notification service can be reached.
    std::expected<void, std::string> notify(const Notification& n) { return do_notify(n); }
    // Asks the user for a folder; `done` gets nullopt when the dialog is cancelled. `done` may run
    // on any thread.
    void pick_folder(std::string title,
                     std::function<void(std::optional<std::filesystem::path>)> done) {
        do_pick_folder(std::move(title), std::move(done));
    }
    // Opens a file, folder or address with the desktop's default application.
    std::expected<void, std::string> open_with_system(const std::string& target) {
        return do_open_with_system(target);
    }
    // Shows a file selected in the desktop's file manager.
    std::expected<void, std::string> reveal_in_folder(const std::filesystem::path& file) {
        return do_reveal_in_folder(file);
    }

protected:
    virtual std::expected<std::filesystem::path, std::string> do_app_data_dir() const;
    virtual std::expected<std::filesystem::path, std::string> do_resource_dir() const;
    virtual void do_emit_to_windows(std::string_view event, std::string_view payload_json) = 0;
    virtual bool do_show_and_focus_main_window() = 0;
    virtual void do_exit(int code) = 0;
    virtual std::expected<void, std::string> do_notify(const Notification& n);
    virtual void do_pick_folder(std::string title,
                                std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    virtual std::expected<void, std::string> do_open_with_system(const std::string& target);
    virtual std::expected<void, std::string> do_reveal_in_folder(const std::filesystem::path& file);

private:
    Runtime& runtime_;
    StateRegistry states_;
    std::mutex listeners_mutex_;
    std::size_t next_listener_ = 1;
    std::vector<std::pair<std::size_t, EventListener>> listeners_;
};

// The handle that commands and loops hold: cheap to copy, keeps the shell alive.
class AppHandle {
public:
    AppHandle() = default;
    explicit AppHandle(std::shared_ptr<Shell> shell) : shell_(std::move(shell)) {}
    Shell* operator->() const { return shell_.get(); }
    Shell& operator*() const { return *shell_; }
    explicit operator bool() const { return static_cast<bool>(shell_); }
    template <class T>
    std::shared_ptr<T> state() const {
        return shell_->states().get<T>();
    }

private:
    std::shared_ptr<Shell> shell_;
};

// The application data directory as the XDG base-directory rules give it.
std::expected<std::filesystem::path, std::string> xdg_app_data_dir();
// The folder that holds the running program.
std::expected<std::filesystem::path, std::string> executable_dir();

}  // namespace kelmora::shell
