#pragma once
// The asset protocol: local files the page may show (images, logos), limited to the application
// data directory.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelmora::shell {

// Percent-decodes `encoded_path` (an absolute path), resolves symlinks, and answers the real path
// when it is a regular file under the real `data_dir`; otherwise an error text (refused).
std::expected<std::filesystem::path, std::string> resolve_asset_path(
    const std::filesystem::path& data_dir, std::string_view encoded_path);

// "%41b" -> "Ab"; nullopt for a malformed escape.
std::optional<std::string> percent_decode(std::string_view text);

// The content type of a local file served to the page, by its extension.
std::string_view asset_content_type(const std::filesystem::path& file);

}  // namespace kelmora::shell
