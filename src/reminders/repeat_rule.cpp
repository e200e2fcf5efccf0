/*
 * Decides whether a reminder that has fired before is due again, by working out one next firing
 * time from the last one and comparing it with now. The rule's JSON type selects the calculation,
 * and each calculation steps forward from the last firing in whole days. An empty optional from
 * any of them travels up unchanged and ends as "not due". Nothing is kept between calls.
 */
#include "reminders/repeat_rule.hpp"

#include <cstdint>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

namespace kelmora::reminders {
namespace {

constexpr std::int64_t kWeek = 7 * kSecondsPerDay;

bool is_weekend(LocalDateTime t) {
    int d = weekday(t);
    return d == 0 || d == 6;
}

std::optional<LocalDateTime> next_weekday(LocalDateTime last) {
    // Starting a day later keeps the result after the last firing: a Friday firing tries Saturday
    // (6) and Sunday (0), then gives Monday.
    auto next = add_seconds(last, kSecondsPerDay);
    while (next && is_weekend(*next)) next = add_seconds(*next, kSecondsPerDay);
    return next;
}

// A day count below one would fire the reminder at every pass; it counts as one day.
std::optional<LocalDateTime> next_interval(LocalDateTime last, const boost::json::object& rule) {
    std::int64_t days = 1;
    if (const auto* v = rule.if_contains("days"); v && v->is_int64() && v->get_int64() > 0)
        days = v->get_int64();
    std::int64_t delta = 0;
    // A count too large for 64-bit seconds gives no next time; a wrapped product could land in the
    // past and fire at once.
    if (__builtin_mul_overflow(days, kSecondsPerDay, &delta))
        return std::nullopt;
    return add_seconds(last, delta);
}

// The first of the seven days after `last` whose weekday (Sunday 0) is listed.
std::optional<LocalDateTime> next_custom_weekly(LocalDateTime last,
                                                const boost::json::object& rule) {
    const auto* days = rule.if_contains("days");
    if (!days || !days->is_array())
        return std::nullopt;
    std::vector<std::uint32_t> listed;
    for (const auto& d : days->get_array()) {
        if (d.is_int64() && d.get_int64() >= 0)
            listed.push_back(static_cast<std::uint32_t>(d.get_int64()));
        else if (d.is_uint64())
            listed.push_back(static_cast<std::uint32_t>(d.get_uint64()));
    }
    if (listed.empty())
        return std::nullopt;
    auto candidate = add_seconds(last, kSecondsPerDay);
    // Seven steps come back to the last firing's own weekday. Fired on a Monday, [1] matches the
    // seventh candidate, next Monday, while [1, 4] matches the third, Thursday.
    for (int i = 0; i < 7 && candidate; ++i) {
        auto wd = static_cast<std::uint32_t>(weekday(*candidate));
        for (auto n : listed)
            if (n == wd)
                return candidate;
        candidate = add_seconds(*candidate, kSecondsPerDay);
    }
    return std::nullopt;
}

std::optional<LocalDateTime> next_firing(LocalDateTime last, std::string_view rule_text) {
    boost::system::error_code ec;
    // With an error code, malformed JSON is reported here instead of thrown.
    boost::json::value rule = boost::json::parse(rule_text, ec);
    if (ec || !rule.is_object())
        return std::nullopt;
    const auto& obj = rule.get_object();
    const auto* type = obj.if_contains("type");
    if (!type || !type->is_string())
        return std::nullopt;
    std::string_view name = type->get_string();
    if (name == "daily")
        return add_seconds(last, kSecondsPerDay);
    if (name == "weekly")
        return add_seconds(last, kWeek);
    if (name == "weekdays")
        return next_weekday(last);
    if (name == "interval")
        return next_interval(last, obj);
    if (name == "custom_weekly")
        return next_custom_weekly(last, obj);
    return std::nullopt;
}

}  // namespace

bool is_reminder_due(std::optional<std::string_view> last_triggered_at,
                     std::optional<std::string_view> repeat_rule, LocalDateTime now) {
    // Never fired since it was created or re-armed: the rule is not asked.
    if (!last_triggered_at || !repeat_rule)
        return true;
    auto last = parse_local_date_time(*last_triggered_at);
    // A last firing time that can't be parsed counts as never fired, so the reminder is due.
    if (!last)
        return true;
    auto next = next_firing(*last, *repeat_rule);
    return next && now >= *next;
}

}  // namespace kelmora::reminders
