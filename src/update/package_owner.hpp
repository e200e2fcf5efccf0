#pragma once
// Whether the system's package manager owns a file: a program installed from a package is
// replaced only by the package manager, which records and verifies what it installed.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace kelmora::update {

// The installed package that owns `path` (absolute) as dpkg's records say, asked of
// `dpkg-query --search` for the path as given and as resolved: the package's name, or nullopt
// when no package owns it or the system has no dpkg. An error when dpkg could not answer.
std::expected<std::optional<std::string>, std::string> owning_package(
    const std::filesystem::path& path);

}  // namespace kelmora::update
