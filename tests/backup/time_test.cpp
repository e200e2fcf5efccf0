/*
 * Checks the time rules of backups: how moments are written and parsed, how a creation time is
 * read from an archive name, and when the next backup is due. The tests are mostly tables of
 * inputs and expected results, with moments built in UTC by one helper, so no result depends on
 * the real clock.
 */
#include <gtest/gtest.h>

#include "backup/time.hpp"

namespace kelmora::backup {
namespace {

using namespace std::chrono;

// The sum is in nanoseconds, which may be finer than the clock's own tick, so the cast is needed
// and drops what the clock cannot hold.
Clock::time_point at(int y, int mo, int d, int h, int mi, int s, nanoseconds ns = {}) {
    return time_point_cast<Clock::duration>(sys_days{year{y} / mo / d} + hours{h} + minutes{mi} +
                                            seconds{s} + ns);
}

TEST(BackupTime, ArchiveStampAndRfc3339Fractions) {
    // The fraction is cut, not rounded: 12.999999999 seconds still gives 12.
    EXPECT_EQ(archive_stamp(at(2025, 3, 14, 9, 30, 12, nanoseconds{999999999})), "20250314_093012");
    // Fractions are written with none, three, six or nine digits, whichever is the shortest that
    // loses nothing. 123456700 ns is not a whole number of microseconds, so it takes all nine.
    struct Case {
        nanoseconds ns;
        const char* text;
    } cases[] = {
        {nanoseconds{0}, "2025-03-14T09:30:12+00:00"},
        {milliseconds{120}, "2025-03-14T09:30:12.120+00:00"},
        {microseconds{123456}, "2025-03-14T09:30:12.123456+00:00"},
        {nanoseconds{123456700}, "2025-03-14T09:30:12.123456700+00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(rfc3339_utc(at(2025, 3, 14, 9, 30, 12, c.ns)), c.text);
}

TEST(BackupTime, CreatedAtFromArchiveNames) {
    // An empty `created` means the name is refused.
    struct Case {
        const char* name;
        const char* created;
    } cases[] = {
        {"kelmora_backup_20250314_093012.zip", "2025-03-14T09:30:12+00:00"},
        {"kelmora_backup_20240229_235959.zip", "2024-02-29T23:59:59+00:00"},
        {"kelmora_backup_20250229_000000.zip", ""},  // no such day
        {"kelmora_backup_20250314_243012.zip", ""},
        {"kelmora_backup_20250314_093012x.zip", ""},  // left over after the seconds
        {"kelmora_backup_2025031_093012.zip", ""},
        {"kelmora_backup_old.zip", ""},
        {"kelmora_backup_20250314_093012.ZIP", ""},
        {"backup_20250314_093012.zip", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(created_at_from_name(c.name), c.created) << c.name;
}

TEST(BackupTime, ParsesAnyOffset) {
    auto utc = parse_rfc3339("2025-03-14T09:30:12Z");
    ASSERT_TRUE(utc);
    // 17:30:12 at eight hours ahead is 09:30:12 UTC, so both texts give the same moment.
    EXPECT_EQ(parse_rfc3339("2025-03-14T17:30:12+08:00"), utc);
    EXPECT_EQ(parse_rfc3339("2025-03-14T09:30:12.5+00:00"), *utc + milliseconds{500});
    for (const char* bad :
         {"", "yesterday", "2025-03-14T09:30:12", "2025-03-14 09:30", "2025-02-30T00:00:00Z",
          "2025-03-14T09:30:12+0800", "2025-03-14T09:30:12Zjunk"})
        EXPECT_FALSE(parse_rfc3339(bad)) << bad;
}

TEST(BackupTime, DueAfterWholeIntervalHours) {
    auto now = at(2025, 3, 14, 12, 0, 0);
    auto text = [](Clock::time_point t) { return std::optional<std::string>(rfc3339_utc(t)); };
    // Elapsed time counts in whole hours, cut toward zero: 23 h 59 min is 23 and not due at 24.
    // With interval 0, a last backup 59 minutes ahead counts as 0 hours and is due, while one a
    // full hour ahead counts as -1 and is not.
    struct Case {
        std::optional<std::string> last;
        std::uint32_t interval;
        bool due;
    } cases[] = {
        {std::nullopt, 24, true},
        {"not a time", 24, true},
        {text(now - minutes{59}), 1, false},
        {text(now - minutes{60}), 1, true},
        {text(now - hours{23} - minutes{59}), 24, false},
        {text(now - hours{24}), 24, true},
        {text(now + hours{2}), 1, false},  // the clock was set back
        {text(now + minutes{59}), 0, true},
        {text(now + hours{1}), 0, false},
        {"2025-03-14T19:00:00+08:00", 1, true},  // 11:00 UTC
        {"2025-03-14T19:30:00+08:00", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backup_due(c.last, c.interval, now), c.due)
            << c.last.value_or("null") << " / " << c.interval;
}

}  // namespace
}  // namespace kelmora::backup
