/*
 * Converts wall-clock times between text, day numbers and seconds since 1970, treating each day as
 * exactly 86400 seconds. The time zone matters only in local_now(), which takes the local calendar
 * fields and counts them as if there were no zone; the rest is plain arithmetic without daylight
 * saving. Parsing and add_seconds() keep values within the years 0000 to 9999, and
 * format_local_date_time() relies on that. The calendar-date functions reuse the date-time parser
 * and the same day numbers.
 */
#include "base/local_time.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

namespace kelmora {
namespace {

using std::chrono::days;
using std::chrono::local_days;
using std::chrono::year_month_day;

// The date must be valid. 1970-01-01 gives 0, 1970-01-02 gives 1 and 1969-12-31 gives -1.
std::int64_t days_from_civil(int y, unsigned m, unsigned d) {
    local_days day{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
    return day.time_since_epoch().count();
}

// The first second of year 0000 (-62167219200) and the last of year 9999 (253402300799), both
// included in the range.
const std::int64_t kMinSeconds = days_from_civil(0, 1, 1) * kSecondsPerDay;
const std::int64_t kMaxSeconds =
    days_from_civil(9999, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;

// Floor division, so that times before 1970 fall on the right day.
std::int64_t day_of(std::int64_t seconds) {
    // Division in C++ rounds towards zero: for -1 the quotient is 0 and the remainder -1, so the
    // day becomes -1. For -86400 the remainder is 0 and the quotient -1 is already right.
    std::int64_t q = seconds / kSecondsPerDay;
    return (seconds % kSecondsPerDay < 0) ? q - 1 : q;
}

// Reads 1 to max_digits decimal digits at pos.
std::optional<int> read_number(std::string_view text, std::size_t& pos, std::size_t max_digits) {
    // Takes no sign or space, so the value is never negative. On success `pos` is behind the last
    // digit read; max_digits must be small enough for the number to fit an int.
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    if (pos == start)
        return std::nullopt;
    return value;
}

// Steps over `c` when it is next; otherwise `pos` stays where it was.
bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// `v` must be from 0 to 99; 7 gives "07".
void append_two(std::string& out, std::int64_t v) {
    out.push_back(static_cast<char>('0' + v / 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

// The digit counts are upper limits, so "2024-3-5 7:05:00" is accepted too. A five-digit year
// fails, because its last digit stands where the "-" is expected.
std::optional<LocalDateTime> parse_local_date_time(std::string_view text) {
    // Year, month, day, hour, minute, second: the widest digit count and the text after each.
    constexpr std::pair<std::size_t, char> kFields[] = {{4, '-'}, {2, '-'}, {2, ' '},
                                                        {2, ':'}, {2, ':'}, {2, '\0'}};
    int v[6] = {};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        auto n = read_number(text, pos, kFields[i].first);
        if (!n)
            return std::nullopt;
        v[i] = *n;
        // The zero character marks the last field, which has no separator after it.
        if (kFields[i].second != '\0' && !expect(text, pos, kFields[i].second))
            return std::nullopt;
    }
    // Text left over after the seconds, even a space, makes the whole input invalid.
    if (pos != text.size())
        return std::nullopt;
    auto [year, month, day, hour, minute, second] = v;

    year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}};
    // ok() knows month lengths and leap years, so 2023-02-29 is refused. The time needs only upper
    // limits, as read_number gives no negative values.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::int64_t d = local_days{date}.time_since_epoch().count();
    return LocalDateTime{d * kSecondsPerDay + hour * 3600 + minute * 60 + second, 0};
}

// The year must be from 0 to 9999, since each digit is made by adding to '0' and a larger or
// negative year would give other characters.
std::string format_local_date_time(LocalDateTime t) {
    std::int64_t d = day_of(t.seconds);
    // Because day_of rounds down, this is from 0 to 86399 before 1970 as well: -1 second is day -1
    // and 86399 within it, written "1969-12-31 23:59:59".
    std::int64_t in_day = t.seconds - d * kSecondsPerDay;
    year_month_day date{local_days{days{d}}};
    std::string out;
    int y = static_cast<int>(date.year());
    out.push_back(static_cast<char>('0' + y / 1000));
    out.push_back(static_cast<char>('0' + y / 100 % 10));
    append_two(out, y % 100);
    out.push_back('-');
    append_two(out, static_cast<unsigned>(date.month()));
    out.push_back('-');
    append_two(out, static_cast<unsigned>(date.day()));
    out.push_back(' ');
    append_two(out, in_day / 3600);
    out.push_back(':');
    append_two(out, in_day / 60 % 60);
    out.push_back(':');
    append_two(out, in_day % 60);
    return out;
}

std::optional<LocalDateTime> add_seconds(LocalDateTime t, std::int64_t delta) {
    std::int64_t sum = 0;
    // Signed overflow is undefined behaviour, so the sum is checked while it is made and only then
    // held against the calendar range.
    if (__builtin_add_overflow(t.seconds, delta, &sum))
        return std::nullopt;
    if (sum < kMinSeconds || sum > kMaxSeconds)
        return std::nullopt;
    return LocalDateTime{sum, t.nanos};
}

int weekday(LocalDateTime t) {
    // Day 0, 1970-01-01, was a Thursday and gives 4.
    return static_cast<int>(std::chrono::weekday{local_days{days{day_of(t.seconds)}}}.c_encoding());
}

// Since the result follows the wall clock, it can go back, for instance by an hour when daylight
// saving ends.
LocalDateTime local_now() {
    auto now = std::chrono::system_clock::now();
    // Rounding down gives a fraction that is never negative. Seconds and fraction come from the
    // same reading of the clock, so they belong together.
    auto whole = std::chrono::floor<std::chrono::seconds>(now);
    std::time_t t = std::chrono::system_clock::to_time_t(whole);
    std::tm tm{};
    // localtime_r fills the caller's own tm instead of a shared one, so several threads can call
    // this.
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0.
    std::int64_t d = days_from_civil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                     static_cast<unsigned>(tm.tm_mday));
    // A leap second (tm_sec 60) counts as the last second of its minute.
    int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - whole).count();
    return {d * kSecondsPerDay + tm.tm_hour * 3600 + tm.tm_min * 60 + sec,
            static_cast<std::int32_t>(nanos)};
}

// Adds midnight and lets the date-time parser do the checks, so "2024-02-29" gives 19782 and a
// text with a time of its own is refused.
std::optional<std::int64_t> parse_calendar_date(std::string_view text) {
    auto t = parse_local_date_time(std::string(text) + " 00:00:00");
    if (!t)
        return std::nullopt;
    return day_of(t->seconds);
}

std::string format_calendar_date(std::int64_t day) {
    year_month_day date{local_days{days{day}}};
    // A chrono year has at most five digits and a sign, so the text fits the buffer and snprintf's
    // count is its full length.
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string local_date_today() {
    return format_calendar_date(day_of(local_now().seconds));
}

}  // namespace kelmora
