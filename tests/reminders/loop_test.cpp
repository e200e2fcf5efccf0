// The loop as the start-up runs it, and the pass in a time zone far from UTC.
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "reminders/loop.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "support/time_zone.hpp"
#include "util.hpp"

namespace kelmora::reminders {
namespace {

using testing::Backend;
namespace json = boost::json;

constexpr std::int64_t kDaySeconds = 86400;

TEST(ReminderLoop, FirstPassAtStartUpFiresWhatFellDueMeanwhile) {
    testing::TempDir dir;
    std::int64_t daily = 0, once = 0;
    {
        Backend before(dir.path());
        auto action = testing::add_action(before, "Stretch");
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
        testing::run_sql(before, "UPDATE reminders SET last_triggered_at = ?1 WHERE id = ?2",
                         testing::local_text(-5 * kDaySeconds), daily);
        once = make(testing::local_text(-kDaySeconds), nullptr);
    }
    Backend after(dir.path());
    std::vector<std::int64_t> fired;
    for (const auto& e : after.shell().emitted())
        if (e.event == "reminder-triggered")
            fired.push_back(json::parse(e.payload).at("reminder_id").as_int64());
    EXPECT_EQ(fired, (std::vector<std::int64_t>{daily, once}));
}

TEST(ReminderLoop, PassUsesLocalTimeOfTheZone) {
    // Far east of UTC: a time one hour ahead in UTC has passed here.
    testing::ZoneScope zone("<+14>-14");
    Backend b;
    auto action = testing::add_action(b, "Early call");
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char utc_plus_hour[20];
    utc.tm_hour += 1;
    std::time_t later = timegm(&utc);
    gmtime_r(&later, &utc);
    std::strftime(utc_plus_hour, sizeof utc_plus_hour, "%Y-%m-%d %H:%M:%S", &utc);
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
    EXPECT_NEAR(static_cast<double>(fired->seconds), static_cast<double>(now + 14 * 3600), 5.0);
    auto logged =
        b.call("list_reminder_logs", R"({"page":0,"pageSize":5})").value().at("logs").as_array();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NEAR(static_cast<double>(
                    parse_local_date_time(logged[0].at("triggered_at").as_string())->seconds),
                static_cast<double>(now + 14 * 3600), 5.0);
}

}  // namespace
}  // namespace kelmora::reminders
