#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build parts) and their order,
// as the updater compares the manifest's version with the running one.
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::update {

struct Version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers; empty: a release
    std::string build;                     // ignored by the order

    // Precedence: the numbers, then a release above its pre-releases, then the identifiers one
    // by one (numeric ones by value and below alphanumeric ones, a shorter list first).
    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

// Parses "1.14.0", "v2.0.0-rc.1+build.5"; an error text names what is wrong.
std::expected<Version, std::string> parse_version(std::string_view text);

}  // namespace kelmora::update
