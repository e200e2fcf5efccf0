#pragma once
// The asset protocol: local files the page may show (images, logos), limited to the application
// data directory.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelmora::shell {

// Percent-decodes `encoded_path` (an absolute path), resolves symlinks, and answers the real path
// when it is a regular file under the real `data_dir`; otherwise an error text (refused).
std::expected<std::filesystem::path, std::string> resolve_asset_path(
    const std::filesystem::path& data_dir, std::string_view encoded_path);

}  // namespace kelmora::shell
