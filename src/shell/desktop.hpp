#pragma once
// The desktop shell as the application builder sees it: built from the context, it runs the
// event loop on the main thread and calls the setup step once when the loop is ready.
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "ipc/call.hpp"
#include "shell/app_context.hpp"
#include "shell/plugin.hpp"
#include "shell/shell.hpp"

namespace kelmora::shell {

struct DesktopHooks {
    // Runs once, on a worker thread while the page loads, before any command of the page is
    // taken; an error ends the process (101).
    std::function<std::expected<void, std::string>(AppHandle)> setup;
    // Answers a call from the page that is not a plugin call (the shell answers those itself).
    std::function<void(ipc::Call)> run_command;
};

// How the program was started (its command line).
struct DesktopOptions {
    // "--automation": WebKitWebDriver may drive the window's own web view (tests only).
    bool automation = false;
};

DesktopOptions parse_desktop_options(std::span<char* const> args);

class DesktopShell : public Shell {
  public:
    using Shell::Shell;
    // Runs the event loop until the last window closes or an exit is asked for; the exit code.
    virtual int run_event_loop(AppHandle self, DesktopHooks hooks) = 0;
};

// The GTK shell in the desktop program; builds without it answer an error.
std::expected<std::shared_ptr<DesktopShell>, std::string> make_desktop_shell(
    Runtime& runtime, AppContext context, DesktopOptions options);

}  // namespace kelmora::shell
