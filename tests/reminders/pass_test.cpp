/*
 * Runs reminder passes against a complete back end and checks what each one leaves behind: the
 * notification, the event, the history row, the mark on the reminder and the log line. Tests add
 * reminders through the same command the page uses, then call the pass directly with a clock of
 * their choice. The pass reads its candidates, asks the clock while the database lock is free,
 * sends notifications and events, and only then writes mark and history. Several tests use the
 * clock or an event listener as a hook to look at or change the database between those steps.
 * Others make SQLite refuse a write to see how the pass recovers.
 */
#include "reminders/loop.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora::reminders {
namespace {

using testing::Backend;
namespace json = boost::json;

constexpr std::int64_t kDay = 86400;

// The members are built in the order they are declared: the action needs the project, and both
// need the back end.
class ReminderPass : public ::testing::Test {
  protected:
    // Declared before the back end, so that it catches the start-up's log lines and outlives the
    // back end.
    std::unique_ptr<testing::LogCapture> logs = std::make_unique<testing::LogCapture>();
    Backend b;
    std::int64_t project = testing::add_project(b, "Home");
    std::int64_t action = testing::add_action(b, "Water the plants", project);

    // An absent rule or title is left out of the input, while an empty title is sent as such. An
    // `action_id` of 0 means the fixture's own action. A refused command throws with its answer,
    // so the test ends at the cause and not at a later check.
    std::int64_t remind(const std::string& at, std::optional<std::string> rule = std::nullopt,
                        std::optional<std::string> title = std::nullopt,
                        std::int64_t action_id = 0) {
        json::object input{{"remind_at", at}};
        if (rule)
            input["repeat_rule"] = *rule;
        if (title)
            input["custom_title"] = *title;
        auto r = b.call_value(
            "create_reminder",
            json::object{{"actionId", action_id ? action_id : action}, {"input", input}});
        if (!r.ok)
            throw std::runtime_error(r.json);
        return r.value().at("id").as_int64();
    }
    // Looks only among the reminders of the fixture's action. If the id is not there, the result
    // is an empty object, on which `at` throws and `[]` yields null.
    json::object reminder(std::int64_t id) {
        auto all =
            b.call_value("list_reminders", json::object{{"actionId", action}}).value().as_array();
        for (const auto& r : all)
            if (r.at("id") == id)
                return r.as_object();
        return {};
    }
    json::array history() {
        return b.call("list_reminder_logs", R"({"page":0,"pageSize":100})")
            .value()
            .at("logs")
            .as_array();
    }
    // The shell keeps all it has emitted, so the counts in the tests are totals over all passes so
    // far, not those of the last one.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& e : b.shell().emitted())
            if (e.event == "reminder-triggered")
                out.push_back(e.payload);
        return out;
    }
    std::vector<std::string> pass_log() { return logs->messages(kReminderTarget); }
    // A failed ASSERT in here leaves only this helper; the test goes on. The clock passed in
    // decides whether a repeat rule is due, but not which rows the SQL query selects.
    void pass(const LocalClock& clock = local_now) {
        auto done = check_due_reminders(b.app(), clock);
        ASSERT_TRUE(done) << done.error();
    }
    // Moves with the real time: every call adds the offset to the current local time.
    static LocalClock shifted(std::int64_t seconds) {
        return [seconds] { return *add_seconds(local_now(), seconds); };
    }
};

TEST_F(ReminderPass, StartUpLogsTheLoopAndItsFirstPassFindsNothing) {
    EXPECT_EQ(pass_log(), std::vector<std::string>{"Reminder scheduler started"});
    // The loop's own first pass has already run while the back end was built, so the pass below is
    // at least the second.
    EXPECT_GE(b.app().state<ReminderLoopStatus>()->passes(), 1u);
    pass();
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(history().empty());
    // A pass with nothing to do logs nothing; the one line is still the loop's start message.
    EXPECT_EQ(pass_log().size(), 1u);
}

TEST_F(ReminderPass, OneShotFiresOnceAndSwitchesOff) {
    auto id = remind(testing::local_text(-60));
    pass();
    ASSERT_EQ(b.shell().notifications().size(), 1u);
    EXPECT_EQ(b.shell().notifications()[0].title, "提醒");
    EXPECT_EQ(b.shell().notifications()[0].body, "Water the plants");
    // Compares the raw text, so the order of the keys and the explicit null for a missing custom
    // title are fixed as well.
    EXPECT_EQ(events(), std::vector<std::string>{
                            cat(R"({"reminder_id":)", id, R"(,"action_id":)", action,
                                R"(,"action_title":"Water the plants","custom_title":null})")});
    auto r = reminder(id);
    EXPECT_EQ(r["is_active"], false);
    auto fired = parse_local_date_time(r["last_triggered_at"].as_string());
    ASSERT_TRUE(fired);
    EXPECT_NEAR(static_cast<double>(fired->seconds), static_cast<double>(local_now().seconds), 5.0);
    auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("reminder_id"), id);
    EXPECT_EQ(rows[0].at("project_id"), project);
    EXPECT_EQ(rows[0].at("action_title"), "Water the plants");
    EXPECT_EQ(pass_log().back(),
              cat("Reminder triggered: id=", id, ", action='Water the plants', deactivate=true"));

    // The reminder is switched off, so even a clock 30 days ahead does not bring it back.
    pass(shifted(30 * kDay));
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(ReminderPass, CustomTitleReplacesTheBodyUnlessEmpty) {
    remind(testing::local_text(-120), std::nullopt, "<b>Now</b> & then");
    remind(testing::local_text(-60), std::nullopt, "");
    pass();
    auto shown = b.shell().notifications();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].body, "<b>Now</b> & then");
    // An empty custom title falls back to the action's title in the notification only. The event
    // and the history below keep the empty text.
    EXPECT_EQ(shown[1].body, "Water the plants");
    auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[0]).at("custom_title"), "<b>Now</b> & then");
    EXPECT_EQ(json::parse(sent[1]).at("custom_title"), "");
    // The history lists the newest row first, so index 0 is the second reminder, which was due
    // later and fired last.
    EXPECT_EQ(history()[0].at("custom_title"), "");
}

TEST_F(ReminderPass, DueRemindersGoOutInTimeOrderBeforeAnyIsMarked) {
    // Created in the reverse of their due order, so that sending by id instead of by time would
    // show.
    auto later = remind(testing::local_text(-60));
    auto earlier = remind(testing::local_text(-3600));
    std::vector<bool> still_armed;
    // The listener runs inside the pass and queries the database from there, so the pass must not
    // hold the database lock while it emits. At both events both reminders must still be active:
    // marks are written only after the last event.
    b.shell().listen([&](std::string_view event, std::string_view) {
        if (event == "reminder-triggered")
            still_armed.push_back(reminder(earlier)["is_active"].as_bool() &&
                                  reminder(later)["is_active"].as_bool());
    });
    pass();
    auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[0]).at("reminder_id"), earlier);
    EXPECT_EQ(json::parse(sent[1]).at("reminder_id"), later);
    EXPECT_EQ(still_armed, (std::vector<bool>{true, true}));
    EXPECT_EQ(reminder(later)["is_active"], false);
}

TEST_F(ReminderPass, RepeatingReminderCountsFromItsLastFiring) {
    auto id = remind(testing::local_text(-3 * kDay), R"({"type":"daily"})");
    pass();
    EXPECT_EQ(events().size(), 1u);  // the missed days are owed only once
    EXPECT_EQ(reminder(id)["is_active"], true);
    EXPECT_EQ(pass_log().back(),
              cat("Reminder triggered: id=", id, ", action='Water the plants', deactivate=false"));
    auto first = reminder(id)["last_triggered_at"];
    // One minute short of a full day after the firing. The next time counts from when it last
    // fired, not from the original `remind_at` three days back.
    pass(shifted(kDay - 60));
    EXPECT_EQ(events().size(), 1u);
    // Just over a day after the first firing, so the second is owed.
    pass(shifted(kDay + 5));
    EXPECT_EQ(events().size(), 2u);
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(reminder(id)["last_triggered_at"],
              first);  // written by SQLite's clock, not the test's
}

TEST_F(ReminderPass, ZeroDayIntervalFiresDailyNotEveryMinute) {
    auto id = remind(testing::local_text(-60), R"({"type":"interval","days":0})");
    pass();
    // Taken literally, a zero interval would make the next time equal to the last one, and the
    // passes 60, 120 and 180 seconds on would each fire. It counts as one day, so they stay
    // silent.
    for (int minute = 1; minute <= 3; ++minute) pass(shifted(60 * minute));
    EXPECT_EQ(events().size(), 1u);
    pass(shifted(kDay + 5));
    EXPECT_EQ(events().size(), 2u);
    EXPECT_EQ(reminder(id)["is_active"], true);
}

TEST_F(ReminderPass, DueQueryComparesTheStoredText) {
    // The clock says "much later", but only the SQL filter of the query decides a first firing.
    remind(testing::local_text(120));
    // "T" sorts after the blank: a time of today in this form waits until tomorrow.
    std::string today = testing::local_text(0).substr(0, 10);
    // The texts first differ at the eleventh character, where "T" is greater than the blank.
    // Today's "T00:00" therefore sorts after the current time, although midnight has passed.
    remind(today + "T00:00");
    // Here the date already differs and is smaller, so the "T" no longer matters and the reminder
    // is due.
    auto yesterday = remind(testing::local_text(-kDay).substr(0, 10) + "T23:59");
    // If the clock had a say in a first firing, 400 days ahead would make all three due.
    pass(shifted(400 * kDay));
    auto sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0]).at("reminder_id"), yesterday);
}

TEST_F(ReminderPass, RearmedBetweenTheTwoLockHoldsKeepsTheNewState) {
    auto one_shot = remind(testing::local_text(-60));
    auto repeating = remind(testing::local_text(-60), R"({"type":"daily"})");
    pass();  // the repeating one has fired once now
    // The first pass switched the one-shot off. Giving it a new past time arms it again, so the
    // second pass has both reminders to fire.
    ASSERT_TRUE(b.call_value("update_reminder",
                             json::object{{"id", one_shot},
                                          {"input", {{"remind_at", testing::local_text(-30)}}}})
                    .ok);
    std::string new_time = testing::local_text(3600);
    bool rearmed = false;
    // The pass calls this after it has read its candidates and before it writes their marks, so
    // the update lands exactly between the two. The flag keeps a further call from updating again.
    auto clock = [&] {
        if (!rearmed) {
            rearmed = true;
            for (auto id : {one_shot, repeating})
                EXPECT_TRUE(
                    b.call_value("update_reminder",
                                 json::object{{"id", id}, {"input", {{"remind_at", new_time}}}})
                        .ok);
        }
        // Two days ahead, because the daily reminder has just fired and would otherwise not be
        // due.
        return *add_seconds(local_now(), 2 * kDay);
    };
    pass(clock);
    for (auto id : {one_shot, repeating}) {
        auto r = reminder(id);
        // The marks of this pass must not touch a reminder that was set anew meanwhile: it keeps
        // its new time, stays active and counts as not yet fired.
        EXPECT_EQ(r["remind_at"].as_string(), new_time);
        EXPECT_EQ(r["is_active"], true);
        EXPECT_TRUE(r["last_triggered_at"].is_null());
    }
    // Two rows from the first pass and two from the second.
    EXPECT_EQ(history().size(), 4u);  // they fired, so the history says so
}

TEST_F(ReminderPass, ChangesBetweenTheHoldsAreNoError) {
    auto deleted = remind(testing::local_text(-120));
    auto other = testing::add_action(b, "Gone");
    auto orphan = remind(testing::local_text(-60), std::nullopt, std::nullopt, other);
    // Both reminders have been read by the time this removes them, so both are still announced.
    auto clock = [&] {
        testing::run_sql(b, "DELETE FROM reminders WHERE id = ?1", deleted);
        testing::run_sql(b, "DELETE FROM actions WHERE id = ?1", other);
        return local_now();
    };
    pass(clock);
    EXPECT_EQ(events().size(), 2u);
    auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    // A firing is recorded even if its reminder is gone by then. With the action gone, the foreign
    // key refuses the row; that is only logged, and the pass still succeeds.
    EXPECT_EQ(rows[0].at("reminder_id"), deleted);
    auto lines = pass_log();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        cat("Failed to write reminder log for reminder ", orphan,
                            ": Database error: FOREIGN KEY constraint failed")),
              lines.end());
}

// A firing whose history row cannot be written keeps its mark unwritten too, is not announced
// again, and is recorded by a later pass: not the next one, and with more passes between tries.
TEST_F(ReminderPass, AFiringThatCannotBeRecordedIsRetriedWithABackOff) {
    auto once = remind(testing::local_text(-60));
    // Makes each insert into the history fail until the trigger is dropped. Being temporary, it
    // belongs to this connection and is not stored in the database file.
    testing::run_sql(b, "CREATE TEMP TRIGGER refuse BEFORE INSERT ON reminder_logs "
                        "BEGIN SELECT RAISE(ABORT, 'log refused'); END");
    std::vector<int> tries;  // the passes that tried to record it
    for (int n = 1; n <= 8; ++n) {
        // Remembers where the log ended, so that only the lines of this pass are searched.
        auto before = pass_log().size();
        pass();
        auto lines = pass_log();
        for (auto i = before; i < lines.size(); ++i)
            if (lines[i] == cat("Failed to write reminder log for reminder ", once,
                                ": Database error: log refused"))
                tries.push_back(n);
        EXPECT_EQ(reminder(once).at("is_active"), true) << "pass " << n;
        EXPECT_TRUE(reminder(once).at("last_triggered_at").is_null()) << "pass " << n;
    }
    // The distance between tries doubles: 2 passes from 1 to 3, 4 from 3 to 7, and 8 from 7 to 15.
    EXPECT_EQ(tries, (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(events().size(), 1u);
    EXPECT_TRUE(history().empty());

    testing::run_sql(b, "DROP TRIGGER temp.refuse");
    // Passes 9 to 14 leave the firing alone even though writing would work again; pass 15 records
    // it without a second event.
    for (int n = 9; n <= 15; ++n) pass();  // the next try is at pass 15
    EXPECT_EQ(events().size(), 1u);
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(reminder(once).at("is_active"), false);
    // Once recorded, the firing is no longer owed, and a further pass adds no second row.
    pass();
    EXPECT_EQ(history().size(), 1u);
}

// A failed mark leaves no history row; a reminder that stops being due is no longer retried.
TEST_F(ReminderPass, AFailedMarkWritesNoHistoryRow) {
    auto daily = remind(testing::local_text(-60), R"({"type":"daily"})");
    // This time the mark is refused and not the history row. The two are written together or not
    // at all, so no row may remain.
    testing::run_sql(b, "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON reminders "
                        "BEGIN SELECT RAISE(ABORT, 'mark refused'); END");
    pass();
    testing::run_sql(b, "DROP TRIGGER temp.refuse");
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(reminder(daily).at("last_triggered_at").is_null());
    // Deleted while its firing still waits to be recorded. The four passes that follow include the
    // third one, where the first retry would fall.
    testing::run_sql(b, "DELETE FROM reminders WHERE id = ?1", daily);
    for (int n = 0; n < 4; ++n) pass();
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(ReminderPass, FailuresEndThePassWithTheirText) {
    // The query of the pass now fails as a whole. Unlike a failure with a single reminder, this is
    // returned to the caller.
    testing::run_sql(b, "ALTER TABLE reminders RENAME TO reminders_gone");
    auto broken = check_due_reminders(b.app());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "Database error: no such table: reminders");

    try {
        // An exception that unwinds through a held guard poisons the lock. The pass then reports
        // that and does not reach the missing table.
        auto guard = b.state().db.lock();
        throw std::runtime_error("a holder fails");
    } catch (const std::runtime_error&) {
    }
    auto poisoned = check_due_reminders(b.app());
    ASSERT_FALSE(poisoned);
    EXPECT_EQ(poisoned.error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace kelmora::reminders
