#pragma once
// The application: start-up and the shell-facing entry points.
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugin.hpp"
#include "shell/shell.hpp"

namespace kelmora {

inline constexpr const char* kLibTarget = "kelmora_lib";

// The start-up sequence. Runs once, before any call is delivered. An error is the fatal message
// with which the process ends.
std::expected<void, std::string> setup_app(AppHandle app);

// The tray menu's handler: "show" shows and focuses the window "main", "capture" opens quick
// capture (open_quick_capture), "quit" exits with code 0; other ids nothing.
void handle_tray_menu_event(AppHandle app, std::string_view id);

// Shows and focuses the window "main", then emits "open-quick-capture" (payload null), which a
// page still loading receives once it listens for it (the tray's entry and "--capture").
void open_quick_capture(AppHandle app);

// The shell's plugins in the order of their registration.
std::vector<std::unique_ptr<shell::Plugin>> builtin_plugins();

// Builds the run time, the application context and the desktop shell and runs the event loop;
// returns the exit code (the caller ends the process without tearing the run time down). `args`
// is the command line (argv).
int run(std::span<char* const> args = {});

}  // namespace kelmora
