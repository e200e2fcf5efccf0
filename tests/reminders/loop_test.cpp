// The loop as the start-up runs it, and the pass in a time zone far from UTC.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "app.hpp"
#include "command_table.hpp"
#include "ipc/call.hpp"
#include "reminders/loop.hpp"
#include "shell/headless.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "support/time_zone.hpp"
#include "util.hpp"

namespace kelmora::reminders {
namespace {

using testing::Backend;
namespace json = boost::json;

constexpr std::int64_t kDaySeconds = 86400;

// The first Backend only fills the database; its scope ends before a second one opens the same
// directory. The events are read straight after the second is built, so the pass that sent them
// belongs to the start-up itself.
TEST(ReminderLoop, FirstPassAtStartUpFiresWhatFellDueMeanwhile) {
    testing::TempDir dir;
    std::int64_t daily = 0, once = 0;
    {
        Backend before(dir.path());
        auto action = testing::add_action(before, "Stretch");
        // Returns the id of the new reminder. A null rule leaves `repeat_rule` out of the input
        // altogether, which makes a one-shot.
        auto make = [&](std::string at, const char* rule) {
            json::object input{{"remind_at", at}};
            if (rule)
                input["repeat_rule"] = rule;
            return before
                .call_value("create_reminder", json::object{{"actionId", action}, {"input", input}})
                .value()
                .at("id")
                .as_int64();
        };
        daily = make(testing::local_text(-10 * kDaySeconds), R"({"type":"daily"})");
        // Written straight into the table, as if the reminder had fired five days ago. Its daily
        // rule was next due four days ago, so the start owes it one firing, not one for each
        // missed day.
        testing::run_sql(before, "UPDATE reminders SET last_triggered_at = ?1 WHERE id = ?2",
                         testing::local_text(-5 * kDaySeconds), daily);
        once = make(testing::local_text(-kDaySeconds), nullptr);
    }
    Backend after(dir.path());
    std::vector<std::int64_t> fired;
    for (const auto& e : after.shell().emitted())
        if (e.event == "reminder-triggered")
            fired.push_back(json::parse(e.payload).at("reminder_id").as_int64());
    // The order counts as well: the reminder set for ten days ago goes out before the one set for
    // yesterday.
    EXPECT_EQ(fired, (std::vector<std::int64_t>{daily, once}));
}

TEST(ReminderLoop, PassUsesLocalTimeOfTheZone) {
    // Far east of UTC: a time one hour ahead in UTC has passed here.
    testing::ZoneScope zone("<+14>-14");
    // Built after the zone is set, so the start-up already runs in it, and destroyed before the
    // zone is put back.
    Backend b;
    auto action = testing::add_action(b, "Early call");
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char utc_plus_hour[20];
    // The hour may become 24 here. `timegm` carries it over, 23:30 plus one hour becoming 00:30 of
    // the next day, and the second `gmtime_r` reads back the corrected fields.
    utc.tm_hour += 1;
    std::time_t later = timegm(&utc);
    gmtime_r(&later, &utc);
    std::strftime(utc_plus_hour, sizeof utc_plus_hour, "%Y-%m-%d %H:%M:%S", &utc);
    // With local time 14 hours ahead of UTC, the first text lies 13 hours in the past and the
    // second one hour in the future. A pass that compared with UTC would fire neither.
    for (std::string at : {std::string(utc_plus_hour), testing::local_text(3600)})
        ASSERT_TRUE(b.call_value("create_reminder",
                                 json::object{{"actionId", action}, {"input", {{"remind_at", at}}}})
                        .ok);
    ASSERT_TRUE(check_due_reminders(b.app()));
    auto rows = b.call("list_reminders", cat(R"({"actionId":)", action, "}")).value().as_array();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("is_active"), false);
    EXPECT_EQ(rows[1].at("is_active"), true);
    auto fired = parse_local_date_time(rows[0].at("last_triggered_at").as_string());
    ASSERT_TRUE(fired);
    // The parsed seconds count the wall-clock text as if it were UTC, so local time reads as `now`
    // plus 14 hours. The 5 seconds allow for the time the test itself takes.
    EXPECT_NEAR(static_cast<double>(fired->seconds), static_cast<double>(now + 14 * 3600), 5.0);
    auto logged =
        b.call("list_reminder_logs", R"({"page":0,"pageSize":5})").value().at("logs").as_array();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NEAR(static_cast<double>(
                    parse_local_date_time(logged[0].at("triggered_at").as_string())->seconds),
                static_cast<double>(now + 14 * 3600), 5.0);
}

// The loop's pass sends "reminder-triggered" before it writes the history row. What the page
// asks on that event is queued on the ordered queue of the commands, as the window queues it, and
// is answered after the pass has written: the history it reads holds the firing.
TEST(ReminderLoop, ReadsCausedByTheEventSeeTheFiring) {
    testing::TempDir dir;
    auto data = dir.path() / "com.kelmora.app";
    std::int64_t action = 0;
    {
        Backend before(data);
        action = testing::add_action(before, "Stretch");
        // Five firings in one pass give five events, and so five reads that are queued while the
        // pass is still busy.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(before
                            .call_value("create_reminder",
                                        json::object{{"actionId", action},
                                                     {"input",
                                                      {{"remind_at", testing::local_text(-60)}}}})
                            .ok);
    }
    // The program's start, with a listener in place before the loop's first pass.
    auto runtime = std::move(*Runtime::build());
    auto shell = std::make_shared<shell::HeadlessShell>(
        *runtime, shell::HeadlessShell::Options{.app_data_dir = data, .on_exit = [](int) {}});
    AppHandle app(shell);
    for (auto& plugin : builtin_plugins()) shell->plugins().add(std::move(plugin));
    // Shared by the test, the listener and the responders, so an answer that comes late still has
    // somewhere to go. The mutex guards `answers`.
    struct Seen {
        std::mutex mutex;
        std::condition_variable answered;
        std::vector<std::pair<std::int64_t, json::value>> answers;  // reminder id, logs read
    };
    auto seen = std::make_shared<Seen>();
    // Weak: the shell keeps its listeners.
    std::weak_ptr<shell::HeadlessShell> weak_shell = shell;
    shell->listen([seen, weak_shell, action](std::string_view event, std::string_view payload) {
        auto strong = weak_shell.lock();
        if (event != "reminder-triggered" || !strong)
            return;
        AppHandle app(strong);
        auto id = json::parse(payload).at("reminder_id").as_int64();
        // The shared pointer lets the queued lambda be copied while the call itself is moved out.
        // It can therefore run only once.
        auto call = std::make_shared<ipc::Call>(ipc::Call{
            "list_reminder_logs_by_action",
            json::object{{"actionId", action}, {"page", 0}, {"pageSize", 50}}, app,
            ipc::Responder([seen, id](ipc::Answer a) {
                std::lock_guard lock(seen->mutex);
                // A failed command is stored as null. The wait then still reaches five answers,
                // and the check for an object below names the reminder.
                seen->answers.emplace_back(id, a.ok ? json::parse(a.json) : json::value());
                seen->answered.notify_all();
            })});
        app->runtime().post_in_order([call] { run_command(std::move(*call)); });
    });
    ASSERT_TRUE(setup_app(app));
    {
        std::unique_lock lock(seen->mutex);
        // The predicate is tested under the lock, so answers that arrived before the wait count
        // too. The lock stays held while the answers are read.
        ASSERT_TRUE(seen->answered.wait_for(lock, std::chrono::seconds(60),
                                            [&] { return seen->answers.size() == 5; }));
        for (const auto& [id, answer] : seen->answers) {
            ASSERT_TRUE(answer.is_object()) << id;
            std::vector<std::int64_t> logged;
            for (const auto& row : answer.at("logs").as_array())
                logged.push_back(row.at("reminder_id").as_int64());
            // Each read must hold at least the firing that caused it, whatever it shows of the
            // other four.
            EXPECT_NE(std::find(logged.begin(), logged.end(), id), logged.end())
                << "the read caused by reminder " << id << "'s event saw " << answer;
        }
    }
    // Called while the shell and the app handle built on this runtime are still alive.
    runtime->shutdown();
}

}  // namespace
}  // namespace kelmora::reminders
