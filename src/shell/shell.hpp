#pragma once
// What the backend needs of the desktop: paths, managed states, events to the page, the window,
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
#include <vector>

#include "app_handle.hpp"
#include "shell/dialogs.hpp"
#include "shell/tray.hpp"
#include "shell/window_state.hpp"

namespace kelmora {
class Runtime;
}

namespace kelmora::shell {

using EventListener = std::function<void(std::string_view event, std::string_view payload_json)>;

struct Notification {
    std::string title;
    std::string body;
};

class PluginRegistry;
class PageEvents;
class MadePayload;

class Shell {
  public:
    explicit Shell(Runtime& runtime);
    virtual ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    Runtime& runtime() const { return runtime_; }
    ManagedStates& states() { return states_; }

    // $XDG_DATA_HOME/com.kelmora.app (default ~/.local/share/com.kelmora.app).
    std::expected<std::filesystem::path, std::string> app_data_dir() const {
        return do_app_data_dir();
    }

    // The plugins registered by the application builder, and the page's event subscriptions.
    PluginRegistry& plugins() { return *plugins_; }
    PageEvents& page_events() { return *page_events_; }

    // Sends an event to every window and every backend listener. The payload is JSON text.
    void emit(std::string_view event, std::string_view payload_json);
    // As emit, with the payload made when the event leaves for the page rather than now, so that
    // what its maker gathers meanwhile (a stream's text while the window is busy) goes with it.
    // `make_payload` is called once, on any thread; at once when nothing waits to send it.
    void emit_made(std::string_view event, std::function<std::string()> make_payload);
    // As emit; a page that does not listen for the event yet (still loading) receives it when it
    // subscribes (PageEvents::deliver_or_hold).
    void emit_when_listened(std::string_view event, std::string_view payload_json);
    // Backend listeners (the test bridge's event stream); returns an id for unlisten.
    std::size_t listen(EventListener listener);
    void unlisten(std::size_t id);

    // Shows the window labelled "main" and gives it the focus; false when there is no such window.
    bool show_and_focus_main_window() { return do_show_and_focus_main_window(); }
    // The window operations of the window plugin; false / nullopt when there is no such window.
    bool show_window(std::string_view label) { return do_show_window(label); }
    bool focus_window(std::string_view label) { return do_focus_window(label); }
    std::vector<std::string> window_labels() const { return do_window_labels(); }
    std::optional<WindowState> window_state(std::string_view label) const {
        return do_window_state(label);
    }
    // Adds the tray icon with its menu; it stays until the process ends.
    std::expected<void, std::string> build_tray(TrayMenu menu) {
        return do_build_tray(std::move(menu));
    }
    // Ends the process with `code` (after the event loop has stopped, in the GTK shell), once
    // the plugins have finished their work.
    void exit(int code);

    // A desktop notification; an error when no notification service can be reached.
    std::expected<void, std::string> notify(const Notification& n) { return do_notify(n); }
    // Asks the user for a folder; `done` gets nullopt when the dialog is cancelled. `done` may run
    // on any thread.
    void pick_folder(std::string title,
                     std::function<void(std::optional<std::filesystem::path>)> done);
    // Native dialogs of the dialog plugin. `done` gets nullopt when cancelled; any thread.
    void file_dialog(FileDialog dialog,
                     std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) {
        do_file_dialog(std::move(dialog), std::move(done));
    }
    // `done` gets true for OK / Yes.
    void message_dialog(MessageDialog dialog, std::function<void(bool)> done) {
        do_message_dialog(std::move(dialog), std::move(done));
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
    virtual void do_emit_to_windows(std::string_view event, std::string_view payload_json) = 0;
    // The windows' part of emit_made; by default the payload is made now.
    virtual void do_emit_made_to_windows(std::string_view event, MadePayload& payload);
    virtual bool do_show_and_focus_main_window() = 0;
    virtual bool do_show_window(std::string_view label) = 0;
    virtual bool do_focus_window(std::string_view label) = 0;
    virtual std::vector<std::string> do_window_labels() const = 0;
    virtual std::optional<WindowState> do_window_state(std::string_view label) const = 0;
    virtual std::expected<void, std::string> do_build_tray(TrayMenu menu) = 0;
    virtual void do_file_dialog(
        FileDialog dialog,
        std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) = 0;
    virtual void do_message_dialog(MessageDialog dialog, std::function<void(bool)> done) = 0;
    virtual void do_exit(int code) = 0;
    virtual std::expected<void, std::string> do_notify(const Notification& n);
    virtual std::expected<void, std::string> do_open_with_system(const std::string& target);
    virtual std::expected<void, std::string> do_reveal_in_folder(const std::filesystem::path& file);

  private:
    std::vector<EventListener> listeners() const;
    Runtime& runtime_;
    ManagedStates states_;
    std::unique_ptr<PluginRegistry> plugins_;
    std::unique_ptr<PageEvents> page_events_;
    mutable std::mutex listeners_mutex_;
    std::size_t next_listener_ = 1;
    std::vector<std::pair<std::size_t, EventListener>> listeners_;
};

// The application data directory as the XDG base-directory rules give it.
std::expected<std::filesystem::path, std::string> xdg_app_data_dir();

}  // namespace kelmora::shell
