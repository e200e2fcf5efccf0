#include "reminders/loop.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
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
#include "sqlite/transaction.hpp"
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

// The mark and the history row of one firing, together or neither (a savepoint of the pass's
// transaction). The failure is logged.
bool record_firing(sqlite::Connection& c, const DueReminder& due) {
    const auto& r = due.reminder;
    auto both = [&]() -> Result<void> {
        auto tx = KELMORA_TRY(sqlite::Transaction::begin(c));
        if (auto marked = db::reminders::mark_reminder_triggered(c, r); !marked) {
            log::error(kReminderTarget, cat("Failed to mark reminder ", r.id,
                                            " as triggered: ", marked.error().text()));
            return std::unexpected(AppError(std::move(marked.error())));
        }
        if (auto written = db::reminder_logs::insert_reminder_log(
                c, r.id, r.action_id, due.action_title, r.custom_title, due.project_id);
            !written) {
            log::error(kReminderTarget, cat("Failed to write reminder log for reminder ", r.id,
                                            ": ", written.error().text()));
            return std::unexpected(std::move(written.error()));
        }
        KELMORA_TRY(tx.commit());
        return {};
    };
    if (auto done = both(); !done) {
        log::error(kReminderTarget,
                   cat("Reminder ", r.id, " fired but is not recorded: ", done.error().text()));
        return false;
    }
    log::info(kReminderTarget, cat("Reminder triggered: id=", r.id, ", action='", due.action_title,
                                   "', deactivate=", !r.repeat_rule ? "true" : "false"));
    return true;
}

// Firings announced but not recorded (their mark or history row failed): while one waits, its
// reminder is not announced again; its record is tried again after 2, 4, 8 ... passes (at most
// kMaxRetryWait), and forgotten when its reminder is no longer due.
class UnrecordedFirings {
  public:
    static constexpr std::uint64_t kMaxRetryWait = 64;

    // Starts a pass; answers its number.
    std::uint64_t begin_pass() {
        std::lock_guard lock(mutex_);
        return ++pass_;
    }
    bool waiting(std::int64_t id) const {
        std::lock_guard lock(mutex_);
        return waiting_.contains(id);
    }
    bool retry_now(std::int64_t id, std::uint64_t pass) const {
        std::lock_guard lock(mutex_);
        auto it = waiting_.find(id);
        return it != waiting_.end() && pass >= it->second.next_pass;
    }
    void failed(std::int64_t id, std::uint64_t pass) {
        std::lock_guard lock(mutex_);
        auto [it, added] = waiting_.try_emplace(id, Waiting{0, 1});
        it->second.wait = std::min(it->second.wait * 2, kMaxRetryWait);
        it->second.next_pass = pass + it->second.wait;
    }
    void recorded(std::int64_t id) {
        std::lock_guard lock(mutex_);
        waiting_.erase(id);
    }
    // Forgets the firings of reminders not in `due`.
    void keep_only(const std::vector<DueReminder>& due) {
        std::lock_guard lock(mutex_);
        std::erase_if(waiting_, [&](const auto& entry) {
            bool gone = std::ranges::none_of(
                due, [&](const DueReminder& d) { return d.reminder.id == entry.first; });
            if (gone)
                log::error(kReminderTarget, cat("Reminder ", entry.first,
                                                " changed before its firing could be recorded"));
            return gone;
        });
    }

  private:
    struct Waiting {
        std::uint64_t next_pass;
        std::uint64_t wait;
    };
    mutable std::mutex mutex_;
    std::uint64_t pass_ = 0;
    std::map<std::int64_t, Waiting> waiting_;
};

std::shared_ptr<UnrecordedFirings> unrecorded_firings(const AppHandle& app) {
    app->states().manage(std::make_shared<UnrecordedFirings>());
    return app.state<UnrecordedFirings>();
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
// are caught up back to back. The loop lives on the ordered queue of the page's commands (see
// start_reminder_scheduler): a pass runs after the commands queued before its tick, and what the
// page asks because of a "reminder-triggered" event is read after the pass has written its
// firings.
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
    // On the ordered queue's one thread, not the workers: a tick wakes that thread alone, where
    // on the workers' shared loop each tick woke most of them in turn (`bench/idle.sh`).
    boost::asio::co_spawn(app->runtime().ordered_queue(), run_reminder_loop(app),
                          boost::asio::detached);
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
    auto unrecorded = unrecorded_firings(app);
    const auto pass = unrecorded->begin_pass();
    unrecorded->keep_only(due);
    // The event goes before the history row is written; the page's reads that it causes queue
    // behind this pass (see run_reminder_loop).
    std::vector<const DueReminder*> to_record;
    for (const auto& d : due) {
        if (!unrecorded->waiting(d.reminder.id)) {
            announce(app, d);
            to_record.push_back(&d);
        } else if (unrecorded->retry_now(d.reminder.id, pass)) {
            to_record.push_back(&d);
        }
    }
    if (to_record.empty())
        return {};

    std::vector<bool> done(to_record.size(), false);
    auto recorded = with_transaction(*state, [&](sqlite::Connection& c) -> Result<void> {
        for (std::size_t i = 0; i < to_record.size(); ++i)
            done[i] = record_firing(c, *to_record[i]);
        return {};
    });
    for (std::size_t i = 0; i < to_record.size(); ++i) {
        auto id = to_record[i]->reminder.id;
        if (recorded && done[i])
            unrecorded->recorded(id);
        else
            unrecorded->failed(id, pass);
    }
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
