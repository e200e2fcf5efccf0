#pragma once
// File helpers of the backup module: replacing a file in one step, flushing, small reads.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace kelmora::backup {

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a broken write
// never leaves a half-written file; the file and its folder are flushed to the disk, so a power
// cut never leaves an empty or torn file. The error is the system's message.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes);

// Flushes a file's content, or a folder's entries (after a rename in it), to the disk.
std::expected<void, std::string> sync_file(const std::filesystem::path& path);
std::expected<void, std::string> sync_folder(const std::filesystem::path& folder);

// The whole content of a small file, or the system's message.
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);

// Whether something exists at `path` (its metadata can be read, links followed).
bool exists_at(const std::filesystem::path& path);

}  // namespace kelmora::backup
