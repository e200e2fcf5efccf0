#pragma once
// Time texts of the backup files: the archive stamp "%Y%m%d_%H%M%S" and RFC 3339 in UTC.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelmora::backup {

using Clock = std::chrono::system_clock;
using Nanos = std::chrono::sys_time<std::chrono::nanoseconds>;

// "20250314_093012" for 14 March 2025, 09:30:12 UTC.
std::string archive_stamp(Clock::time_point t);

// "2025-03-14T09:30:12.123456700+00:00": the fraction with 3, 6 or 9 digits, the fewest that
// hold the nanoseconds exactly, and none when they are zero.
std::string rfc3339_utc(Clock::time_point t);

// Reads an RFC 3339 time with any offset ("Z" or "+hh:mm"/"-hh:mm").
std::optional<Nanos> parse_rfc3339(std::string_view text);

// The time of an archive name "kelmora_backup_<stamp>.zip" as "2025-03-14T09:30:12+00:00", or ""
// when the name has another form or the stamp is no valid time.
std::string created_at_from_name(std::string_view file_name);

// The archive name filter: begins with "kelmora_backup_" and ends with ".zip", letter case
// included.
bool is_archive_name(std::string_view file_name);

// Whether a scheduled archive is due: no or unreadable last time, or at least `interval_hours`
// whole hours (cut toward zero) since it.
bool backup_due(const std::optional<std::string>& last_backup_at, std::uint32_t interval_hours,
                Clock::time_point now);

}  // namespace kelmora::backup
