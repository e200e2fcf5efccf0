#include "commands/changelog.hpp"

#include <optional>
#include <regex>

#include "base/utf8.hpp"

// The release notes are stored in the program, as the page is: the notes shown are always those
// of the running version, also after an update replaced the executable alone. The assembler
// reads the file at build time (KELMORA_CHANGELOG_FILE, set by the build).
asm(".section .rodata\n"
    ".global kelmora_changelog_begin\n"
    "kelmora_changelog_begin:\n"
    ".incbin \"" KELMORA_CHANGELOG_FILE
    "\"\n"
    ".global kelmora_changelog_end\n"
    "kelmora_changelog_end:\n"
    ".previous\n");
extern "C" const char kelmora_changelog_begin[];
extern "C" const char kelmora_changelog_end[];

namespace kelmora::commands {

std::string_view embedded_changelog() {
    return {kelmora_changelog_begin,
            static_cast<std::size_t>(kelmora_changelog_end - kelmora_changelog_begin)};
}

std::vector<ChangelogEntry> parse_changelog(std::string_view text) {
    // Anchored at the start of the line only: text after a match is ignored.
    static const std::regex header(R"(^## \[(.+?)\] - (\d{4}-\d{2}-\d{2}))");
    static const std::regex section(R"(^### (.+))");
    static const std::regex item(R"(^- (.+))");

    std::vector<ChangelogEntry> entries;
    std::optional<ChangelogEntry> entry;
    std::optional<ChangelogSection> current;

    auto close_section = [&] {
        if (entry && current)
            entry->sections.push_back(std::move(*current));
        current.reset();
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == text.npos ? text.npos : nl - pos);
        pos = nl == text.npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::match_results<std::string_view::const_iterator> m;
        auto flags = std::regex_constants::match_continuous;
        if (std::regex_search(line.begin(), line.end(), m, header, flags)) {
            close_section();
            if (entry)
                entries.push_back(std::move(*entry));
            entry = ChangelogEntry{m[1].str(), m[2].str(), {}};
        } else if (std::regex_search(line.begin(), line.end(), m, section, flags)) {
            close_section();
            current = ChangelogSection{m[1].str(), {}};
        } else if (std::regex_search(line.begin(), line.end(), m, item, flags)) {
            if (current)
                current->items.push_back(m[1].str());
        }
    }
    close_section();
    if (entry)
        entries.push_back(std::move(*entry));
    return entries;
}

Result<std::vector<ChangelogEntry>> get_changelog(AppHandle) {
    const std::string_view text = embedded_changelog();
    if (!is_valid_utf8(text))
        return std::unexpected(
            AppError::other("Failed to read CHANGELOG.md: stream did not contain valid UTF-8"));
    return parse_changelog(text);
}

}  // namespace kelmora::commands
