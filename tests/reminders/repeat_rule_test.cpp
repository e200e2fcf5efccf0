/*
 * Checks the decision whether a reminder is due, made from its last firing, its rule as JSON text
 * and the current time. The table of rules gives the first second at which each rule is due again,
 * and the test tries both sides of that boundary. The other tests cover input that cannot be used,
 * and the two kinds lead to opposite answers: a last time that is missing or unreadable makes the
 * reminder due, while a rule that cannot be used after a firing keeps it silent for good. The last
 * test covers times at the ends of the calendar.
 */
#include "reminders/repeat_rule.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/local_time.hpp"

namespace kelmora::reminders {
namespace {

// Throws on a text that does not parse, so a slip in a test time cannot pass for a result. The
// fraction of the second is given separately.
LocalDateTime at(std::string_view text, std::int32_t nanos = 0) {
    auto t = parse_local_date_time(text);
    if (!t)
        throw std::runtime_error("bad time in test: " + std::string(text));
    t->nanos = nanos;
    return *t;
}

// Used as the current time where a rule must not fire: as nothing later fits a four-digit year,
// "not due" cannot just mean "not yet".
const LocalDateTime kEndOfTime = at("9999-12-31 23:59:59", 999'999'999);

// The times are local and written as the database stores them; `last` is the previous firing,
// which sets the time of day of the next.
struct Case {
    const char* rule;
    const char* last;
    const char* now;     // due from this second on ...
    const char* before;  // ... and not due in the last second before it
};

// 2025-03-14 is a Friday.
const Case kRules[] = {
    {R"({"type":"daily"})", "2025-03-14 09:30:05", "2025-03-15 09:30:05", "2025-03-15 09:30:04"},
    {R"({"type":"daily"})", "2025-01-31 23:59:59", "2025-02-01 23:59:59", "2025-02-01 23:59:58"},
    {R"({"type":"daily"})", "2024-12-31 12:00:00", "2025-01-01 12:00:00", "2025-01-01 11:59:59"},
    {R"({"type":"daily"})", "2024-02-28 08:00:00", "2024-02-29 08:00:00", "2024-02-29 07:59:59"},
    {R"({"type":"weekly"})", "2025-02-25 08:00:00", "2025-03-04 08:00:00", "2025-03-04 07:59:59"},
    {R"({"type":"weekly","note":1})", "2024-02-26 08:00:00", "2024-03-04 08:00:00",
     "2024-03-04 07:59:59"},
    {R"({"type":"weekdays"})", "2025-03-14 09:00:00", "2025-03-17 09:00:00", "2025-03-17 08:59:59"},
    {R"({"type":"weekdays"})", "2025-03-15 09:00:00", "2025-03-17 09:00:00", "2025-03-17 08:59:59"},
    {R"({"type":"weekdays"})", "2025-03-16 09:00:00", "2025-03-17 09:00:00", "2025-03-17 08:59:59"},
    {R"({"type":"weekdays"})", "2025-03-17 09:00:00", "2025-03-18 09:00:00", "2025-03-18 08:59:59"},
    {R"({"type":"weekdays"})", "2025-02-28 18:00:00", "2025-03-03 18:00:00", "2025-03-03 17:59:59"},
    {R"({"type":"interval","days":3})", "2025-03-30 10:00:00", "2025-04-02 10:00:00",
     "2025-04-02 09:59:59"},
    {R"({"type":"interval","days":366})", "2024-01-01 00:00:00", "2025-01-01 00:00:00",
     "2024-12-31 23:59:59"},
    // A day count that is not a whole JSON number counts as one day ...
    {R"({"type":"interval"})", "2025-03-14 10:00:00", "2025-03-15 10:00:00", "2025-03-15 09:59:59"},
    {R"({"type":"interval","days":2.5})", "2025-03-14 10:00:00", "2025-03-15 10:00:00",
     "2025-03-15 09:59:59"},
    {R"({"type":"interval","days":3.0})", "2025-03-14 10:00:00", "2025-03-15 10:00:00",
     "2025-03-15 09:59:59"},
    {R"({"type":"interval","days":"3"})", "2025-03-14 10:00:00", "2025-03-15 10:00:00",
     "2025-03-15 09:59:59"},
    {R"({"type":"interval","days":18446744073709551615})", "2025-03-14 10:00:00",
     "2025-03-15 10:00:00", "2025-03-15 09:59:59"},
    // ... and so does one below one day, which would otherwise fire at every pass.
    {R"({"type":"interval","days":0})", "2025-03-14 10:00:00", "2025-03-15 10:00:00",
     "2025-03-15 09:59:59"},
    {R"({"type":"interval","days":-2})", "2025-03-14 10:00:00", "2025-03-15 10:00:00",
     "2025-03-15 09:59:59"},
    {R"({"type":"interval","days":-9223372036854775808})", "2025-03-14 10:00:00",
     "2025-03-15 10:00:00", "2025-03-15 09:59:59"},
    {R"({"type":"custom_weekly","days":[1,3,5]})", "2025-03-14 07:00:00", "2025-03-17 07:00:00",
     "2025-03-17 06:59:59"},
    {R"({"type":"custom_weekly","days":[1,3,5]})", "2025-03-17 07:00:00", "2025-03-19 07:00:00",
     "2025-03-19 06:59:59"},
    {R"({"type":"custom_weekly","days":[0]})", "2025-03-16 07:00:00", "2025-03-23 07:00:00",
     "2025-03-23 06:59:59"},
    {R"({"type":"custom_weekly","days":[6,"x",-1,2.0]})", "2025-03-28 07:00:00",
     "2025-03-29 07:00:00", "2025-03-29 06:59:59"},
    // Each day number counts by its low 32 bits: 2^32 + 1 is Monday.
    {R"({"type":"custom_weekly","days":[4294967297]})", "2025-03-14 07:00:00",
     "2025-03-17 07:00:00", "2025-03-17 06:59:59"},
};

// Weekdays are numbered from Sunday as 0. With days 1, 3 and 5, a firing on Friday 2025-03-14
// leads to Monday the 17th, and one on that Monday to Wednesday the 19th. With only day 0, a
// firing on Sunday the 16th leads to the 23rd: the day of the last firing does not count again.
// The "weekdays" rule takes Friday, Saturday and Sunday all to Monday.
TEST(ReminderDue, RulesFireAtTheirNextTimeAndNotBefore) {
    for (const auto& c : kRules) {
        SCOPED_TRACE(std::string(c.rule) + " last " + c.last);
        EXPECT_TRUE(is_reminder_due(c.last, c.rule, at(c.now)));
        // The last nanosecond before the due second, which makes the boundary exact.
        EXPECT_FALSE(is_reminder_due(c.last, c.rule, at(c.before, 999'999'999)));
    }
}

TEST(ReminderDue, FractionOfTheSecondCounts) {
    const char* daily = R"({"type":"daily"})";
    // Nine tenths into the second before is still too early; the time is not rounded.
    EXPECT_FALSE(
        is_reminder_due("2025-03-14 09:30:05", daily, at("2025-03-15 09:30:04", 900'000'000)));
    EXPECT_TRUE(is_reminder_due("2025-03-14 09:30:05", daily, at("2025-03-15 09:30:05", 0)));
    EXPECT_TRUE(is_reminder_due("2025-03-14 09:30:05", daily, at("2025-03-15 09:30:05", 1)));
}

TEST(ReminderDue, FirstFiringAndUnreadableLastTimeAreDue) {
    const LocalDateTime now = at("2025-03-14 09:30:00");
    // With no last firing the rule is not consulted, so even one that cannot be read allows the
    // first firing.
    for (auto rule : {std::optional<std::string_view>{},
                      std::optional<std::string_view>{"{\"type\":\"daily\"}"},
                      std::optional<std::string_view>{"garbage"}})
        EXPECT_TRUE(is_reminder_due(std::nullopt, rule, now));
    // A one-shot that reaches the test has not fired.
    EXPECT_TRUE(is_reminder_due("2025-03-14 09:29:00", std::nullopt, now));
    // None of these is a real time in the exact stored form: the seconds are missing, a "T" stands
    // in the middle, 30 February and hour 24 do not exist, or a blank follows. Each counts as if
    // there were no last firing.
    for (const char* last : {"2025-03-14 09:30", "2025-03-14T09:30:00", "2025-02-30 09:30:00",
                             "2025-03-14 24:00:00", "2025-03-14 09:30:00 ", "", "yesterday"})
        EXPECT_TRUE(is_reminder_due(last, R"({"type":"daily"})", now)) << last;
}

TEST(ReminderDue, UnusableRulesNeverFireAgain) {
    // The type must be a known name in its exact case. A weekly list needs at least one whole
    // number that is a weekday: 9 is none, and `1e0` is read as a floating-point number.
    for (const char* rule :
         {"daily", "", "null", "[]", "\"daily\"", "{}", R"({"type":"Daily"})",
          R"({"kind":"daily"})", R"({"type":1})", R"({"type":"monthly"})",
          R"({"type":"custom_weekly"})", R"({"type":"custom_weekly","days":[]})",
          R"({"type":"custom_weekly","days":[-1,"2"]})", R"({"type":"custom_weekly","days":"1"})",
          R"({"type":"custom_weekly","days":[9]})", R"({"type":"custom_weekly","days":[1e0]})",
          R"({"type":"daily")"})
        EXPECT_FALSE(is_reminder_due("2025-03-14 09:30:00", rule, kEndOfTime)) << rule;
}

TEST(ReminderDue, NextTimeOutsideTheCalendarIsNotDue) {
    // The first count overflows when turned into seconds. The second still fits as seconds,
    // 106751991167300 times 86400 being just below the 64-bit limit, but overflows once the last
    // time is added. The third is about 8,200 years and lands beyond the year 9999.
    for (const char* rule :
         {R"({"type":"interval","days":9223372036854775807})",
          R"({"type":"interval","days":106751991167300})", R"({"type":"interval","days":3000000})"})
        EXPECT_FALSE(is_reminder_due("2025-03-14 09:30:00", rule, kEndOfTime)) << rule;
    // Each of these rules would fire next in the year 10000, which cannot be represented.
    for (const char* rule :
         {R"({"type":"daily"})", R"({"type":"weekly"})", R"({"type":"weekdays"})",
          R"({"type":"custom_weekly","days":[0,1,2,3,4,5,6]})"})
        EXPECT_FALSE(is_reminder_due("9999-12-31 12:00:00", rule, kEndOfTime)) << rule;
    // The lower end of the calendar works as usual: year 0 is accepted, and a week later the
    // reminder is due.
    EXPECT_TRUE(
        is_reminder_due("0000-01-01 00:00:00", R"({"type":"weekly"})", at("0000-01-08 00:00:00")));
}

}  // namespace
}  // namespace kelmora::reminders
