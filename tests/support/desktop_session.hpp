#pragma once
// A private desktop for tests that need real notifications: an X server on a free display, a
// D-Bus session bus, a notification daemon on it and a monitor that records its Notify calls.
// While it lives, DISPLAY and DBUS_SESSION_BUS_ADDRESS of this process point at it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace kelmora::testing {

// A child process, ended (SIGTERM, then waited for) with the object.
class ChildProcess {
  public:
    // `fd3` receives the write end of a pipe as the child's descriptor 3; `stdout_file`, when
    // given, becomes its standard output.
    ChildProcess(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
                 std::optional<std::filesystem::path> stdout_file = std::nullopt, bool fd3 = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The first line the child writes to descriptor 3, or nullopt after `timeout`.
    std::optional<std::string> read_fd3_line(std::chrono::milliseconds timeout);

  private:
    pid_t pid_ = -1;
    int fd3_read_ = -1;
};

class DesktopSession {
  public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the session is up; otherwise what failed.
    const std::string& failure() const { return failure_; }
    const std::string& bus_address() const { return bus_address_; }
    // What the monitor has recorded so far (dbus-monitor's text form).
    std::string monitored() const;
    // Waits until the monitor's record contains `text`.
    bool wait_for_monitored(const std::string& text, std::chrono::milliseconds timeout) const;

  private:
    bool start();
    TempDir dir_;
    std::string failure_;
    std::string display_;
    std::string bus_address_;
    std::optional<std::string> old_display_, old_bus_;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

}  // namespace kelmora::testing
