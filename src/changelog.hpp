#pragma once
// The release notes shown in the settings page, read from the shipped CHANGELOG.md.
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "ipc/record.hpp"
#include "shell/shell.hpp"

namespace kelmora::changelog {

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

Result<std::vector<ChangelogEntry>> get_changelog(shell::AppHandle app);

}  // namespace kelmora::changelog
