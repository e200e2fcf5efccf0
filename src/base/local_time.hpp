#pragma once
// Wall-clock date and time without a time zone, as the reminders store and compare it.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelmora {

// Seconds since 1970-01-01 00:00:00 on the same wall clock, with a fraction. Only values within
// the years 0000 to 9999 are made by the functions below.
struct LocalDateTime {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;  // 0 to 999'999'999
    auto operator<=>(const LocalDateTime&) const = default;
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// Reads "%Y-%m-%d %H:%M:%S" (the whole text; a valid calendar date and time of day).
std::optional<LocalDateTime> parse_local_date_time(std::string_view text);
// "YYYY-MM-DD HH:MM:SS", the fraction dropped.
std::string format_local_date_time(LocalDateTime t);
// t + delta seconds; nullopt when the sum leaves the calendar range.
std::optional<LocalDateTime> add_seconds(LocalDateTime t, std::int64_t delta);
// Sunday 0, Monday 1, ..., Saturday 6.
int weekday(LocalDateTime t);
// The machine's local clock, in the time zone the C library has loaded (TZ).
LocalDateTime local_now();

// Calendar dates as days since 1970-01-01. Reads "%Y-%m-%d" (the whole text, a valid date).
std::optional<std::int64_t> parse_calendar_date(std::string_view text);
// "YYYY-MM-DD" (at least four year digits).
std::string format_calendar_date(std::int64_t day);
// Today's date on the local clock, "YYYY-MM-DD".
std::string local_date_today();

}  // namespace kelmora
