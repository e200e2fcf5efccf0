#include "reminders/loop.hpp"

#include <exception>
#include <memory>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "db/reminder_logs.hpp"
#include "db/reminders.hpp"
#include "event_table.hpp"
#include "log.hpp"
#include "record.hpp"
#include "reminders/repeat_rule.hpp"
#include "runtime.hpp"
#include "shell/shell.hpp"
#include "state.hpp"
#include "util.hpp"

namespace kelmora::reminders {

namespace {

constexpr auto kPeriod = std::chrono::seconds(60);
using db::reminders::DueReminder;

void announce(const AppHandle& app, const DueReminder& due) {
    const auto& r = due.reminder;
    const std::string& body =
        r.custom_title && !r.custom_title->empty() ? *r.custom_title : due.action_title;
    // The reminder fires whether or not the desktop shows it.
    if (auto shown = app->notify({"提醒", body}); !shown)
        log::error(kReminderTarget,
                   cat("Failed to show notification for reminder ", r.id, ": ", shown.error()));
    emit_event(app, events::kReminderTriggered,
               ReminderTriggeredPayload{r.id, r.action_id, due.action_title, r.custom_title});
}

void record_firing(sqlite::Connection& c, const DueReminder& due) {
    const auto& r = due.reminder;
    bool deactivate = !r.repeat_rule;
    if (auto marked = db::reminders::mark_reminder_triggered(c, r); !marked)
        log::error(kReminderTarget,
                   cat("Failed to mark reminder ", r.id, " as triggered: ", marked.error().text()));
    if (auto written = db::reminder_logs::insert_reminder_log(
            c, r.id, r.action_id, due.action_title, r.custom_title, due.project_id);
        !written)
        log::error(kReminderTarget, cat("Failed to write reminder log for reminder ", r.id, ": ",
                                        written.error().text()));
    log::info(kReminderTarget, cat("Reminder triggered: id=", r.id, ", action='", due.action_title,
                                   "', deactivate=", deactivate ? "true" : "false"));
}

// A poisoned lock is named by its bare text, as the pass has always logged it.
std::string pass_error(const AppError& e) {
    return e.kind() == AppError::Kind::Lock ? e.inner() : e.text();
}

std::expected<void, std::string> run_pass(const AppHandle& app, const LocalClock& clock) {
    try {
        return check_due_reminders(app, clock);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace

// Passes follow a fixed 60-second grid from the first one; ticks missed while a pass ran long
// are caught up back to back.
boost::asio::awaitable<void> run_reminder_loop(AppHandle app) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    auto status = app.state<ReminderLoopStatus>();
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        timer.expires_at(next);
        co_await timer.async_wait(boost::asio::use_awaitable);
        next += kPeriod;
        if (auto pass = run_pass(app, local_now); !pass)
            log::error(kReminderTarget, cat("Reminder scheduler error: ", pass.error()));
        if (status)
            status->pass_finished();
    }
}

void start_reminder_scheduler(AppHandle app) {
    app->states().manage(std::make_shared<ReminderLoopStatus>());
    boost::asio::co_spawn(app->runtime().io(), run_reminder_loop(app), boost::asio::detached);
    log::info(kReminderTarget, "Reminder scheduler started");
}

std::expected<void, std::string> check_due_reminders(const AppHandle& app,
                                                     const LocalClock& clock) {
    auto state = app.state<AppState>();
    if (!state)
        return std::unexpected(std::string("application state is not managed"));

    auto rows = with_connection(
        *state, [](sqlite::Connection& c) { return db::reminders::get_due_reminders(c); });
    if (!rows)
        return std::unexpected(pass_error(rows.error()));
    std::vector<DueReminder> due = std::move(*rows);

    std::erase_if(due, [&](const DueReminder& d) {
        return !is_reminder_due(d.reminder.last_triggered_at, d.reminder.repeat_rule, clock());
    });
    for (const auto& d : due) announce(app, d);
    if (due.empty())
        return {};

    auto recorded = with_transaction(*state, [&](sqlite::Connection& c) -> Result<void> {
        for (const auto& d : due) record_firing(c, d);
        return {};
    });
    if (!recorded)
        return std::unexpected(pass_error(recorded.error()));
    return {};
}

void ReminderLoopStatus::pass_finished() {
    {
        std::lock_guard lock(mutex_);
        ++passes_;
    }
    changed_.notify_all();
}

std::uint64_t ReminderLoopStatus::passes() const {
    std::lock_guard lock(mutex_);
    return passes_;
}

bool ReminderLoopStatus::wait_for_passes(std::uint64_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return passes_ >= count; });
}

}  // namespace kelmora::reminders
