#pragma once
// The release notes shown in the settings page, read from the shipped CHANGELOG.md.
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

Result<std::vector<ChangelogEntry>> get_changelog(AppHandle app);

}  // namespace kelmora::commands
