#pragma once
// The due test of a reminder that the due query found: its repeat rule decides whether it fires
// again. A pure decision; unusable rules end in "not due", never in an error.
#include <optional>
#include <string_view>

#include "base/local_time.hpp"

namespace kelmora::reminders {

// `last_triggered_at` is the local time of the last firing ("%Y-%m-%d %H:%M:%S"), `repeat_rule`
// the rule's JSON text, `now` the local wall-clock time.
bool is_reminder_due(std::optional<std::string_view> last_triggered_at,
                     std::optional<std::string_view> repeat_rule, LocalDateTime now);

}  // namespace kelmora::reminders
