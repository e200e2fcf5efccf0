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
#include "shell/painting.hpp"
#include "shell/plugin.hpp"
#include "shell/shell.hpp"

namespace kelmora::shell {

struct DesktopHooks {
    // Runs once, on a worker thread while the page loads, before any command of the page is
    // taken; an error ends the process (101) once the user has seen it in a dialog.
    std::function<std::expected<void, std::string>(AppHandle)> setup;
    // Answers a call from the page that is not a plugin call (the shell answers those itself).
    std::function<void(ipc::Call)> run_command;
    // Quick capture asked for from outside the page ("--capture", of this start or of a later
    // one, on the main thread): opens it as the tray's entry does.
    std::function<void(AppHandle)> quick_capture;
};

// How the program was started (its command line).
struct DesktopOptions {
    // "--automation": WebKitWebDriver may drive the window's own web view (tests only). Such a
    // run is the driver's own program: it never hands over to one that already runs.
    bool automation = false;
    // "--capture": open quick capture, in the program that already runs or in this one.
    bool capture = false;
    // How the web view paints: chosen at start-up (choose_painting), not on the command line.
    Painting painting = Painting::webkit_default;
};

// What the command line asks for.
struct CommandLine {
    enum class Action { run, help, version, unknown };
    Action action = Action::run;
    DesktopOptions options;
    std::string unknown;  // Action::unknown: the first argument not understood
};

// `args` is argv. An argument not understood wins over "--help" and "--version"; of those two
// the first given wins.
CommandLine parse_command_line(std::span<char* const> args);
// "Usage: kelmora ..." and the options, ending in a line break.
const char* usage_text();

class DesktopShell : public Shell {
  public:
    using Shell::Shell;
    // Claims the program's application id on the session bus. False when another process of
    // this user holds it: that one has been asked to raise its window, and this start should
    // end (0) without touching the data. Without a session bus: true (nothing to ask).
    virtual bool claim_application_id() = 0;
    // Runs the event loop until the last window closes or an exit is asked for; the exit code.
    virtual int run_event_loop(AppHandle self, DesktopHooks hooks) = 0;
};

struct DesktopShellError {
    bool no_display = false;  // no display could be opened (`message` names it)
    std::string message;
};

// The GTK shell in the desktop program; builds without it answer an error.
std::expected<std::shared_ptr<DesktopShell>, DesktopShellError> make_desktop_shell(
    Runtime& runtime, AppContext context, DesktopOptions options);

}  // namespace kelmora::shell
