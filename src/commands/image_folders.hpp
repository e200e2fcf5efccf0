#pragma once
// The program's image folders and the rules for file names that the page sends.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app_handle.hpp"
#include "error.hpp"
#include "base/utf8.hpp"
#include "base/uuid.hpp"

namespace kelmora::commands {

// <data dir>/images and <data dir>/logos, created with any missing parents on every call.
Result<std::filesystem::path> images_dir(const AppHandle& app);
Result<std::filesystem::path> logos_dir(const AppHandle& app);

// Accepts only a bare file name: not empty, not "." or "..", without "/", "\", ":" or NUL.
Result<void> check_bare_file_name(std::string_view name);

// "<uuid>.<ext>": the text after the last "." of `original_name` (the whole name when it has no
// "."), "png" when no name is given. An extension that would name a folder is refused.
Result<std::string> new_image_file_name(const std::optional<std::string>& original_name);

// Writes `bytes` to a new file at `path` and flushes it; a write that fails leaves no file.
Result<void> write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Removes the file at `path` when something is there.
Result<void> remove_file_if_present(const std::filesystem::path& path);

// The row that names a newly written file: when it could not be stored, the file goes too.
template <class T>
Result<T> keep_file_with_row(Result<T> row, const std::filesystem::path& file) {
    if (!row) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    return row;
}

}  // namespace kelmora::commands
