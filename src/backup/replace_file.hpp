#pragma once
// File helpers of the backup module: lossy path texts and replacing a file in one step.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelmora::backup {

// UTF-8 text with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
inline std::string path_text(const std::filesystem::path& p) {
    return lossy_utf8(p.native());
}

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a broken write
// never leaves a half-written file. The error is the system's message.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes);

// Whether something exists at `path` (its metadata can be read, links followed).
bool exists_at(const std::filesystem::path& path);

}  // namespace kelmora::backup
