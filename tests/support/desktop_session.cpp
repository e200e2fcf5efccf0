/*
 * Gives a test its own X display, session bus and notification daemon, and records the
 * notification calls made on that bus. Xvfb and dbus-daemon report their display number and
 * address through a pipe on descriptor 3; the monitor and the notification daemon are then started
 * with both values. This process's own DISPLAY and bus address change only once everything is up,
 * so code under test has to connect after construction. The destructor stops the children in
 * reverse order and puts both variables back.
 */
#include "support/desktop_session.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kelmora::testing {
namespace {

// Keeps an unset variable apart from an empty one, and copies the text because a later setenv may
// invalidate the pointer.
std::optional<std::string> getenv_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void restore_env(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// Tests the condition before the clock, so one that already holds succeeds even with a zero
// timeout. A slow condition can overrun the limit, as time is checked only between calls.
template <class F>
bool poll_until(std::chrono::milliseconds timeout, F&& done) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Opens a private connection by address, because start() calls this before the environment names
// the new bus. A failed connection or call counts as "no owner", which lets the caller simply poll
// again.
bool name_has_owner(const std::string& address, const char* name) {
    GError* error = nullptr;
    // The message bus flag makes GIO send the Hello call that a bus demands before other calls.
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* bus =
        g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, &error);
    bool owned = false;
    if (reply) {
        // The "b" format writes a gboolean, which is an int, so a C++ bool would be too small a
        // target.
        gboolean b = FALSE;
        g_variant_get(reply, "(b)", &b);
        owned = b;
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return owned;
}

}  // namespace

// The child inherits this process's environment with the entries of env laid over it. Its stdout
// goes to the given file or is discarded, stderr is discarded, and with fd3 set its descriptor 3
// is a pipe back to this object.
ChildProcess::ChildProcess(std::vector<std::string> argv,
                           const std::map<std::string, std::string>& env,
                           std::optional<std::filesystem::path> stdout_file, bool fd3) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string_view kv(*e);
        auto eq = kv.find('=');
        if (eq != std::string_view::npos)
            merged[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
    }
    for (const auto& [k, v] : env) merged[k] = v;
    std::vector<std::string> env_texts;
    for (const auto& [k, v] : merged) env_texts.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    // Pointers are taken only after env_texts is complete, since growing the vector could move the
    // strings they point into.
    for (auto& s : env_texts) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_fds[2] = {-1, -1};
    if (fd3) {
        // Close-on-exec keeps the original pipe ends out of the child; the duplicate made on
        // descriptor 3 does not carry that flag and survives.
        if (pipe2(pipe_fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 3);
    }
    std::string out_path = stdout_file ? stdout_file->string() : std::string("/dev/null");
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A bare program name is looked up in PATH. On failure pid_ becomes -1, so the destructor
    // neither signals nor waits.
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (fd3) {
        // The parent has to drop its write end, or reads would never see end of file once the
        // child exits.
        close(pipe_fds[1]);
        fd3_read_ = pipe_fds[0];
    }
}

ChildProcess::~ChildProcess() {
    if (fd3_read_ >= 0)
        close(fd3_read_);
    // kill() with 0 or -1 would signal a whole group of processes rather than one child.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Blocks until the child has really exited and reaps it, so destroying children in sequence
    // also ends them in that sequence.
    waitpid(pid_, &status, 0);
}

// Returns the line without its newline, or nullopt on timeout, end of file or when there is no
// pipe; an unfinished line is dropped. Reading byte by byte leaves whatever follows the newline in
// the pipe for the next call.
std::optional<std::string> ChildProcess::read_fd3_line(std::chrono::milliseconds timeout) {
    std::string line;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (fd3_read_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd3_read_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the remaining time is
        // worked out afresh.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char c = 0;
        if (read(fd3_read_, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return line;
        line.push_back(c);
    }
    return std::nullopt;
}

DesktopSession::DesktopSession()
    : old_display_(getenv_text("DISPLAY")), old_bus_(getenv_text("DBUS_SESSION_BUS_ADDRESS")) {
    // A failed start does not throw; it leaves a text in failure_, and the destructor takes an
    // empty failure_ to mean that the session is running.
    if (!start() && failure_.empty())
        failure_ = "the desktop session did not start";
}

bool DesktopSession::start() {
    using namespace std::chrono_literals;
    // Records the reason and returns false, so each step can give up in a single return statement.
    auto fail = [&](const char* what) {
        failure_ = what;
        return false;
    };
    // -displayfd picks a display that is free and writes its number.
    auto& x = children_.emplace_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                                 "640x480x24"},
        std::map<std::string, std::string>{}, std::nullopt, true));
    auto display = x->read_fd3_line(20s);
    if (!display)
        return fail("Xvfb did not report a display");
    // A reported "99" becomes the display name ":99".
    display_ = ":" + *display;

    auto& bus = children_.emplace_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=3"},
        std::map<std::string, std::string>{}, std::nullopt, true));
    auto address = bus->read_fd3_line(20s);
    if (!address)
        return fail("dbus-daemon did not report its address");
    bus_address_ = *address;

    std::map<std::string, std::string> env{{"DISPLAY", display_},
                                           {"DBUS_SESSION_BUS_ADDRESS", bus_address_}};
    children_.emplace_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-monitor", "--address", bus_address_,
                                 "type='method_call',interface='org.freedesktop.Notifications'"},
        env, dir_.path() / "monitor.txt"));
    // The monitor has taken its place once it has given up its own name.
    if (!wait_for_monitored("NameLost", 20s))
        return fail("dbus-monitor did not start");

    // Without the accessibility bridge GTK starts no accessibility bus whose processes would
    // outlive the session.
    auto daemon_env = env;
    daemon_env["NO_AT_BRIDGE"] = "1";
    daemon_env["GTK_A11Y"] = "none";
    children_.emplace_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/lib/notification-daemon/notification-daemon", "--replace"},
        daemon_env));
    // Spawning returns before the daemon is ready; owning the bus name shows that it can receive
    // calls.
    if (!poll_until(20s,
                    [&] { return name_has_owner(bus_address_, "org.freedesktop.Notifications"); }))
        return fail("notification-daemon did not take its bus name");

    // Set last, so that a start which fails earlier leaves this process's environment as it was.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_address_.c_str(), 1);
    return true;
}

DesktopSession::~DesktopSession() {
    // The process's shared session connection would end the process when the bus goes away.
    if (failure_.empty()) {
        // This opens the shared connection if nobody has yet, and yields a reference of its own,
        // which is released below.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(shared, FALSE);
            g_object_unref(shared);
        }
    }
    // Daemon and monitor first, the bus and the display last.
    while (!children_.empty()) children_.pop_back();
    restore_env("DISPLAY", old_display_);
    restore_env("DBUS_SESSION_BUS_ADDRESS", old_bus_);
}

// Reads the whole file anew on each call, so the result is a snapshot of what the monitor has
// written so far; a file that cannot be opened gives an empty string.
std::string DesktopSession::monitored() const {
    std::ifstream in(dir_.path() / "monitor.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searches everything since the session began, so a second wait for the same text succeeds at once
// on the first occurrence.
bool DesktopSession::wait_for_monitored(const std::string& text,
                                        std::chrono::milliseconds timeout) const {
    return poll_until(timeout, [&] { return monitored().find(text) != std::string::npos; });
}

}  // namespace kelmora::testing
