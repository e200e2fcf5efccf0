#pragma once
// The release notes shown in the settings page: CHANGELOG.md, stored in the program.
#include <string>
#include <string_view>
#include <vector>

#include "app_handle.hpp"
#include "error.hpp"
#include "record.hpp"

namespace kelmora::commands {

struct ChangelogSection {
    std::string category;
    std::vector<std::string> items;
};
KELMORA_RECORD(ChangelogSection, category, items)

struct ChangelogEntry {
    std::string version;
    std::string date;
    std::vector<ChangelogSection> sections;
};
KELMORA_RECORD(ChangelogEntry, version, date, sections)

// Entry headers "## [version] - YYYY-MM-DD", section headings "### Category", items "- text".
std::vector<ChangelogEntry> parse_changelog(std::string_view text);

// The text of CHANGELOG.md as the program was built with it.
std::string_view embedded_changelog();

// The entries of the program's own release notes (the handle is the command's key "app").
Result<std::vector<ChangelogEntry>> get_changelog(AppHandle app);

}  // namespace kelmora::commands
