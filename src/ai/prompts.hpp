#pragma once
// The fixed system prompts and the user-message builders of the rewriting and dump-parse
// requests. Values are inserted exactly as given: nothing is trimmed, escaped or cut.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::ai {

struct DumpProjectInfo;
struct DumpPersonInfo;

extern const std::string_view TITLE_SYSTEM_PROMPT;
extern const std::string_view NOTES_SYSTEM_PROMPT;
extern const std::string_view PROGRESS_SYSTEM_PROMPT;
extern const std::string_view DUMP_PARSE_SYSTEM_PROMPT;

std::string build_title_prompt(const std::string& title, const std::optional<std::string>& notes,
                               const std::optional<std::string>& project_name);
std::string build_notes_prompt(const std::string& title, const std::optional<std::string>& notes,
                               const std::optional<std::string>& project_name);
std::string build_progress_prompt(const std::string& content, const std::string& action_title,
                                  const std::optional<std::string>& action_notes,
                                  const std::optional<std::string>& project_name,
                                  const std::vector<std::string>& history);
std::string build_dump_parse_prompt(const std::string& text,
                                    const std::vector<DumpProjectInfo>& projects,
                                    const std::vector<DumpPersonInfo>& persons,
                                    const std::string& today);

}  // namespace kelmora::ai
