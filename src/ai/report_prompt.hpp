#pragma once
// The two messages of a daily or weekly report request: the fixed system message and the user
// message that lists the period's data line by line.
#include <string>
#include <string_view>

#include "db/reports.hpp"

namespace kelmora::ai::prompts {

// "日报" for exactly "daily", "周报" for any other type.
std::string_view report_type_word(std::string_view report_type);
std::string build_report_system_prompt(std::string_view report_type);
std::string build_report_prompt(const db::reports::ReportData& data);

}  // namespace kelmora::ai::prompts
