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

class ReminderPass : public ::testing::Test {
  protected:
    std::unique_ptr<testing::LogCapture> logs = std::make_unique<testing::LogCapture>();
    Backend b;
    std::int64_t project = testing::add_project(b, "Home");
    std::int64_t action = testing::add_action(b, "Water the plants", project);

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
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& e : b.shell().emitted())
            if (e.event == "reminder-triggered")
                out.push_back(e.payload);
        return out;
    }
    std::vector<std::string> pass_log() { return logs->messages(kReminderTarget); }
    void pass(const LocalClock& clock = local_now) {
        auto done = check_due_reminders(b.app(), clock);
        ASSERT_TRUE(done) << done.error();
    }
    static LocalClock shifted(std::int64_t seconds) {
        return [seconds] { return *add_seconds(local_now(), seconds); };
    }
};

TEST_F(ReminderPass, StartUpLogsTheLoopAndItsFirstPassFindsNothing) {
    EXPECT_EQ(pass_log(), std::vector<std::string>{"Reminder scheduler started"});
    EXPECT_GE(b.app().state<ReminderLoopStatus>()->passes(), 1u);
    pass();
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(pass_log().size(), 1u);
}

TEST_F(ReminderPass, OneShotFiresOnceAndSwitchesOff) {
    auto id = remind(testing::local_text(-60));
    pass();
    ASSERT_EQ(b.shell().notifications().size(), 1u);
    EXPECT_EQ(b.shell().notifications()[0].title, "提醒");
    EXPECT_EQ(b.shell().notifications()[0].body, "Water the plants");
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
    EXPECT_EQ(shown[1].body, "Water the plants");
    auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[0]).at("custom_title"), "<b>Now</b> & then");
    EXPECT_EQ(json::parse(sent[1]).at("custom_title"), "");
    EXPECT_EQ(history()[0].at("custom_title"), "");
}

TEST_F(ReminderPass, DueRemindersGoOutInTimeOrderBeforeAnyIsMarked) {
    auto later = remind(testing::local_text(-60));
    auto earlier = remind(testing::local_text(-3600));
    std::vector<bool> still_armed;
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
    pass(shifted(kDay - 60));
    EXPECT_EQ(events().size(), 1u);
    pass(shifted(kDay + 5));
    EXPECT_EQ(events().size(), 2u);
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(reminder(id)["last_triggered_at"],
              first);  // written by SQLite's clock, not the test's
}

TEST_F(ReminderPass, ZeroDayIntervalFiresDailyNotEveryMinute) {
    auto id = remind(testing::local_text(-60), R"({"type":"interval","days":0})");
    pass();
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
    remind(today + "T00:00");
    auto yesterday = remind(testing::local_text(-kDay).substr(0, 10) + "T23:59");
    pass(shifted(400 * kDay));
    auto sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0]).at("reminder_id"), yesterday);
}

TEST_F(ReminderPass, RearmedBetweenTheTwoLockHoldsKeepsTheNewState) {
    auto one_shot = remind(testing::local_text(-60));
    auto repeating = remind(testing::local_text(-60), R"({"type":"daily"})");
    pass();  // the repeating one has fired once now
    ASSERT_TRUE(b.call_value("update_reminder",
                             json::object{{"id", one_shot},
                                          {"input", {{"remind_at", testing::local_text(-30)}}}})
                    .ok);
    std::string new_time = testing::local_text(3600);
    bool rearmed = false;
    auto clock = [&] {
        if (!rearmed) {
            rearmed = true;
            for (auto id : {one_shot, repeating})
                EXPECT_TRUE(
                    b.call_value("update_reminder",
                                 json::object{{"id", id}, {"input", {{"remind_at", new_time}}}})
                        .ok);
        }
        return *add_seconds(local_now(), 2 * kDay);
    };
    pass(clock);
    for (auto id : {one_shot, repeating}) {
        auto r = reminder(id);
        EXPECT_EQ(r["remind_at"].as_string(), new_time);
        EXPECT_EQ(r["is_active"], true);
        EXPECT_TRUE(r["last_triggered_at"].is_null());
    }
    EXPECT_EQ(history().size(), 4u);  // they fired, so the history says so
}

TEST_F(ReminderPass, ChangesBetweenTheHoldsAreNoError) {
    auto deleted = remind(testing::local_text(-120));
    auto other = testing::add_action(b, "Gone");
    auto orphan = remind(testing::local_text(-60), std::nullopt, std::nullopt, other);
    auto clock = [&] {
        testing::run_sql(b, "DELETE FROM reminders WHERE id = ?1", deleted);
        testing::run_sql(b, "DELETE FROM actions WHERE id = ?1", other);
        return local_now();
    };
    pass(clock);
    EXPECT_EQ(events().size(), 2u);
    auto rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("reminder_id"), deleted);
    auto lines = pass_log();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        cat("Failed to write reminder log for reminder ", orphan,
                            ": Database error: FOREIGN KEY constraint failed")),
              lines.end());
}

TEST_F(ReminderPass, FailuresEndThePassWithTheirText) {
    testing::run_sql(b, "ALTER TABLE reminders RENAME TO reminders_gone");
    auto broken = check_due_reminders(b.app());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "Database error: no such table: reminders");

    try {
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
