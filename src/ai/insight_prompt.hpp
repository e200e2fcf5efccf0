#pragma once
// The two messages of the insight narrative request: the fixed system message and the user
// message written from the insight statistics.
#include <string>
#include <string_view>

#include "db/insights.hpp"

namespace kelmora::ai::prompts {

extern const std::string_view kInsightSystemPrompt;

std::string build_insight_prompt(const db::insights::InsightSummary& summary);

}  // namespace kelmora::ai::prompts
