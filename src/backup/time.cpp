/*
 * Turns clock times into texts, reads them back, and decides from a stored text whether a backup
 * is due. Writing goes through `civil`, which splits a time into calendar fields. Reading takes
 * digits at fixed positions and lets `make_time` check the ranges. An archive name is converted by
 * reading its stamp and writing it again as RFC 3339. Nothing is shared between calls, and
 * malformed text gives an empty result rather than an exception.
 */
#include "backup/time.hpp"

#include <cstdio>

namespace kelmora::backup {

namespace {

using namespace std::chrono;

struct Civil {
    int year, month, day, hour, minute, second;
};

Civil civil(sys_seconds s) {
    // Floor rather than truncation keeps the time of day non-negative before 1970: -1 second
    // becomes 1969-12-31 23:59:59, not a negative time on 1 January.
    auto days = floor<std::chrono::days>(s);
    year_month_day ymd{days};
    hh_mm_ss hms{s - days};
    return {int(ymd.year()),          int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

// Reads exactly `width` digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    // Text that is too short gives nullopt, so callers can ask for positions past the end.
    if (pos + width > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<sys_seconds> make_time(int y, int mo, int d, int h, int mi, int s) {
    year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // `ok()` refuses dates such as 30 February. A seconds value of 60 is refused too, so leap
    // seconds are not read.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace

std::string archive_stamp(Clock::time_point t) {
    auto c = civil(floor<seconds>(t));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}

std::string rfc3339_utc(Clock::time_point t) {
    auto ns = time_point_cast<nanoseconds>(t);
    auto secs = floor<seconds>(ns);
    // Between 0 and 999999999, as `secs` was rounded down.
    auto frac = static_cast<long>((ns - secs).count());
    auto c = civil(secs);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day,
                          c.hour, c.minute, c.second);
    std::string out(buf, static_cast<std::size_t>(n));
    if (frac != 0) {
        // The shortest exact form is tried first: 120000000 gives ".120", 123456000 gives
        // ".123456", and 123456700 needs all nine digits.
        if (frac % 1000000 == 0)
            std::snprintf(buf, sizeof buf, ".%03ld", frac / 1000000);
        else if (frac % 1000 == 0)
            std::snprintf(buf, sizeof buf, ".%06ld", frac / 1000);
        else
            std::snprintf(buf, sizeof buf, ".%09ld", frac);
        out += buf;
    }
    return out + "+00:00";
}

std::optional<Nanos> parse_rfc3339(std::string_view t) {
    auto y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    auto h = digits(t, 11, 2), mi = digits(t, 14, 2), s = digits(t, 17, 2);
    // The digits are tested before the separators on purpose: once `s` has been read the text has
    // at least 19 characters, so the indexes 4 to 16 exist.
    if (!y || !mo || !d || !h || !mi || !s || t[4] != '-' || t[7] != '-' || t[13] != ':' ||
        t[16] != ':')
        return std::nullopt;
    if (t[10] != 'T' && t[10] != 't' && t[10] != ' ')
        return std::nullopt;
    auto base = make_time(*y, *mo, *d, *h, *mi, *s);
    if (!base)
        return std::nullopt;
    std::size_t pos = 19;
    std::int64_t frac_ns = 0;
    if (pos < t.size() && t[pos] == '.') {
        std::size_t start = ++pos;
        // The nanoseconds one unit of the first fraction digit is worth: ".5" gives 500000000.
        // After nine digits the scale is 0, so further digits are accepted but add nothing.
        std::int64_t scale = 100000000;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
            frac_ns += (t[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
    }
    // A time without an offset is refused instead of being taken as UTC.
    if (pos >= t.size())
        return std::nullopt;
    minutes offset{0};
    if (t[pos] == 'Z' || t[pos] == 'z') {
        ++pos;
    } else if (t[pos] == '+' || t[pos] == '-') {
        auto oh = digits(t, pos + 1, 2), om = digits(t, pos + 4, 2);
        if (!oh || !om || pos + 3 >= t.size() || t[pos + 3] != ':' || *oh > 23 || *om > 59)
            return std::nullopt;
        offset = hours{*oh} + minutes{*om};
        if (t[pos] == '-')
            offset = -offset;
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Trailing characters make the whole text invalid.
    if (pos != t.size())
        return std::nullopt;
    // The offset is how far local time is ahead of UTC, hence the subtraction: 09:30+02:00 is
    // 07:30 UTC.
    return Nanos{*base - offset} + nanoseconds{frac_ns};
}

bool is_archive_name(std::string_view name) {
    return name.starts_with("kelmora_backup_") && name.ends_with(".zip");
}

std::string created_at_from_name(std::string_view name) {
    if (!is_archive_name(name))
        return "";
    // 15 is the length of the prefix and 4 that of ".zip". The two cannot overlap, so an accepted
    // name has at least 19 characters and the subtraction does not wrap.
    std::string_view stamp = name.substr(15, name.size() - 15 - 4);
    if (stamp.size() != 15 || stamp[8] != '_')
        return "";
    auto y = digits(stamp, 0, 4), mo = digits(stamp, 4, 2), d = digits(stamp, 6, 2);
    auto h = digits(stamp, 9, 2), mi = digits(stamp, 11, 2), s = digits(stamp, 13, 2);
    if (!y || !mo || !d || !h || !mi || !s)
        return "";
    auto time = make_time(*y, *mo, *d, *h, *mi, *s);
    if (!time)
        return "";
    return rfc3339_utc(*time);
}

bool backup_due(const std::optional<std::string>& last_backup_at, std::uint32_t interval_hours,
                Clock::time_point now) {
    if (!last_backup_at)
        return true;
    auto last = parse_rfc3339(*last_backup_at);
    if (!last)
        return true;
    // Whole seconds, then whole hours, both cut toward zero (so a clock set back gives a negative
    // count).
    auto elapsed = duration_cast<seconds>(time_point_cast<nanoseconds>(now) - *last);
    // With an interval of 24, 86399 seconds count as 23 hours and are not due, while 86400 are. A
    // last time 5400 seconds in the future gives -1, which is below even an interval of 0.
    std::int64_t whole_hours = elapsed.count() / 3600;
    return whole_hours >= static_cast<std::int64_t>(interval_hours);
}

}  // namespace kelmora::backup
