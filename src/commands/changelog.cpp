#include "commands/changelog.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <system_error>

#include "shell/shell.hpp"
#include "base/utf8.hpp"
#include "util.hpp"

namespace kelmora::commands {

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

Result<std::vector<ChangelogEntry>> get_changelog(AppHandle app) {
    auto dir = app->resource_dir();
    if (!dir)
        return std::unexpected(AppError::other(dir.error()));
    auto path = *dir / "CHANGELOG.md";
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return std::unexpected(AppError::other(cat("CHANGELOG.md not found at ", path.string())));
    if (std::filesystem::is_directory(status))
        return std::unexpected(AppError::other("Failed to read CHANGELOG.md: Is a directory"));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected(
            AppError::other(cat("Failed to read CHANGELOG.md: ", std::strerror(errno))));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::unexpected(
            AppError::other(cat("Failed to read CHANGELOG.md: ", std::strerror(errno))));
    if (!is_valid_utf8(text))
        return std::unexpected(
            AppError::other("Failed to read CHANGELOG.md: stream did not contain valid UTF-8"));
    return parse_changelog(text);
}

}  // namespace kelmora::commands
