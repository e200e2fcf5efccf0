#pragma once
// The background reminder pass: once a minute while the program runs, due reminders show a
// desktop notification, send "reminder-triggered" to the page, are marked as fired and leave a
// row in the trigger history.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <string>

#include "app_handle.hpp"
#include "base/local_time.hpp"

namespace kelmora::reminders {

inline constexpr const char* kReminderTarget = "kelmora_lib::reminder_scheduler";

// The local clock that the due test reads; tests give one of their own.
using LocalClock = std::function<LocalDateTime()>;

// Managed state: how many passes the loop has finished, so that tests can wait for the first.
class ReminderLoopStatus {
  public:
    void pass_finished();
    std::uint64_t passes() const;
    bool wait_for_passes(std::uint64_t count, std::chrono::milliseconds timeout) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::uint64_t passes_ = 0;
};

// Spawns the loop on the run time (first pass at once, then every 60 seconds) and returns.
void start_reminder_scheduler(AppHandle app);

// One pass. Reads the due reminders under the database lock and, when something fired, writes
// the marks and history rows in one transaction, each firing's mark and row together or
// neither; never holds it across the notifications. A firing that could not be recorded is not
// announced again: its record is tried again after a few passes, more between each try. The
// error is the pass's text.
std::expected<void, std::string> check_due_reminders(const AppHandle& app,
                                                     const LocalClock& clock = local_now);

}  // namespace kelmora::reminders
