#pragma once
// Dump parsing: the request records, the task item read from the model's answer, and the
// strict reading of that answer.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record.hpp"

namespace kelmora::ai {

struct DumpProjectInfo {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
};
KELMORA_RECORD(DumpProjectInfo, id, name, description)

struct DumpPersonInfo {
    std::int64_t id = 0;
    std::string name;
};
KELMORA_RECORD(DumpPersonInfo, id, name)

// Every key is required.
struct DumpParseContext {
    std::string text;
    std::vector<DumpProjectInfo> projects;
    std::vector<DumpPersonInfo> persons;
    std::string today;
};
KELMORA_RECORD(DumpParseContext, text, projects, persons, today)

// One task item; written with all eight keys in this order, absent values as null.
struct ParsedAction {
    std::string title;
    std::optional<std::int64_t> projectId;
    std::optional<std::string> status;
    std::optional<std::string> energy;
    std::optional<std::string> dueDate;
    std::optional<std::string> plannedDate;
    std::optional<std::int64_t> waitingForPersonId;
    std::optional<std::string> notes;
};
KELMORA_RECORD(ParsedAction, title, projectId, status, energy, dueDate, plannedDate,
               waitingForPersonId, notes)

// The answer without surrounding white space and without one Markdown code fence at each end
// ("```json" or "```" before, "```" after).
std::string strip_json_fence(std::string_view reply);

// Reads exactly one JSON array of task items. The error is the reader's description followed
// by " at line L column C".
std::expected<std::vector<ParsedAction>, std::string> parse_parsed_actions(std::string_view text);

}  // namespace kelmora::ai
