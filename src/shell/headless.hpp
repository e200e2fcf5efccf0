#pragma once
// The shell without a desktop: used by the tests and the test bridge. It records what the backend
// asked of the desktop so that tests can check it, and answers dialogs with a path set in advance.
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace kelmora::shell {

class HeadlessShell : public Shell {
  public:
    struct Options {
        std::optional<std::filesystem::path> app_data_dir;  // default: the XDG rule
        bool has_main_window = true;
        bool desktop_notifications = false;  // also send them through libnotify
        std::function<void(int)> on_exit;    // default: std::exit
        // Keep every emitted event for emitted(). A long-running host that hands events on by
        // itself (the test bridge) turns this off, or the record grows with every AI stream.
        bool record_events = true;
    };

    HeadlessShell(Runtime& runtime, Options options);

    struct Emitted {
        std::string event;
        std::string payload;
    };
    std::vector<Emitted> emitted() const;
    std::vector<Notification> notifications() const;
    int window_shows() const { return window_shows_; }
    std::vector<std::string> opened() const;
    // The window operations, as "show main", "set_focus main": the window plugin's, and the
    // backend's own show-and-focus (the tray) as both.
    std::vector<std::string> window_calls() const;
    // The tray menu set up at start (nullopt before).
    std::optional<std::vector<TrayMenuItem>> tray_items() const;
    // Chooses a tray menu entry as the user would.
    void select_tray_item(std::string_view id);
    std::vector<FileDialog> file_dialogs() const;
    std::vector<MessageDialog> message_dialogs() const;

    // Usage-analytics events, which the headless shell keeps instead of sending them.
    struct AnalyticsRecord {
        std::string name;
        std::optional<std::string> props_json;  // the properties object, absent when none
    };
    void record_analytics(std::string name, std::optional<std::string> props_json);
    std::vector<AnalyticsRecord> analytics() const;

    // The answer of the next folder and file dialogs (nullopt: the user cancels); message
    // dialogs are answered OK / Yes.
    void set_folder_answer(std::optional<std::filesystem::path> path);

  protected:
    std::expected<std::filesystem::path, std::string> do_app_data_dir() const override;
    void do_emit_to_windows(std::string_view event, std::string_view payload_json) override;
    void do_emit_made_to_windows(std::string_view event, MadePayload& payload) override;
    bool do_show_and_focus_main_window() override;
    void do_exit(int code) override;
    std::expected<void, std::string> do_notify(const Notification& n) override;
    bool do_show_window(std::string_view label) override;
    bool do_focus_window(std::string_view label) override;
    std::vector<std::string> do_window_labels() const override;
    std::optional<WindowState> do_window_state(std::string_view label) const override;
    std::expected<void, std::string> do_build_tray(TrayMenu menu) override;
    void do_file_dialog(
        FileDialog dialog,
        std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) override;
    void do_message_dialog(MessageDialog dialog, std::function<void(bool)> done) override;
    std::expected<void, std::string> do_open_with_system(const std::string& target) override;
    std::expected<void, std::string> do_reveal_in_folder(
        const std::filesystem::path& file) override;

  private:
    Options options_;
    mutable std::mutex mutex_;
    std::vector<Emitted> emitted_;
    std::vector<Notification> notifications_;
    std::vector<std::string> opened_;
    std::optional<std::filesystem::path> folder_answer_;
    std::vector<std::string> window_calls_;
    std::optional<TrayMenu> tray_;
    std::vector<FileDialog> file_dialogs_;
    std::vector<MessageDialog> message_dialogs_;
    std::vector<AnalyticsRecord> analytics_;
    std::atomic<int> window_shows_{0};
};

}  // namespace kelmora::shell
