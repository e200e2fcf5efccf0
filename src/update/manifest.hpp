#pragma once
// The static update manifest ("latest.json"): the offered version, its notes and date, and per
// platform the artifact's address and signature.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "update/version.hpp"

namespace kelmora::update {

// The platform key of this build's artifacts.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

struct Manifest {
    Version version;
    std::string version_text;  // as the manifest writes it
    std::string notes;         // empty when the manifest has none
    std::optional<std::string> pub_date;
    boost::json::value raw;  // the whole manifest
};

struct PlatformEntry {
    std::string url;
    std::string signature;  // Base64 of the signature file
};

// Parses the manifest's text; the error text says what is malformed.
std::expected<Manifest, std::string> parse_manifest(std::string_view json_text);

// The entry of `platform` in a parsed manifest.
std::expected<PlatformEntry, std::string> platform_entry(const Manifest& manifest,
                                                         std::string_view platform);

}  // namespace kelmora::update
