/*
 * Checks local date-times as text, as seconds counted from 1970-01-01 00:00:00 without a zone, and
 * as the current time under a chosen zone.
 */
#include "base/local_time.hpp"

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "support/time_zone.hpp"

namespace kelmora {
namespace {

// Throws because ASSERT macros need a function returning void.
LocalDateTime at(std::string_view text) {
    auto t = parse_local_date_time(text);
    if (!t)
        throw std::runtime_error("bad time in test: " + std::string(text));
    return *t;
}

TEST(LocalTime, ParsesAndFormatsTheStoredForm) {
    auto t = parse_local_date_time("1969-12-31 23:59:59");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->seconds, -1);
    EXPECT_EQ(weekday(*t), 3);  // a Wednesday
    EXPECT_EQ(format_local_date_time(*t), "1969-12-31 23:59:59");
    EXPECT_EQ(format_local_date_time(at("2025-3-4 5:06:07")), "2025-03-04 05:06:07");
    // 3600 seconds after 23:00 is midnight, and 2024 is a leap year, so the day becomes February
    // 29.
    EXPECT_EQ(format_local_date_time(*add_seconds(at("2024-02-28 23:00:00"), 3600)),
              "2024-02-29 00:00:00");
}

TEST(LocalTime, NowFollowsTheTimeZone) {
    // POSIX zone texts need no time zone database: UTC+14 and UTC-9:30.
    for (auto [zone, offset] :
         {std::pair{"<+14>-14", 14 * 3600}, std::pair{"<-0930>9:30", -(9 * 3600 + 1800)}}) {
        testing::ZoneScope scope(zone);
        std::int64_t expected = static_cast<std::int64_t>(std::time(nullptr)) + offset;
        // The clock is read twice, so the two values may differ slightly; hence the tolerance of
        // two seconds.
        EXPECT_NEAR(static_cast<double>(local_now().seconds), static_cast<double>(expected), 2.0)
            << zone;
    }
}

}  // namespace
}  // namespace kelmora
