#pragma once
// The page, stored in the program at build time (tools/embed_assets writes the table from
// ui/dist, each file Brotli-compressed), and how a request path finds its asset.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelmora::shell {

struct WebAsset {
    std::string_view key;                  // path below dist with a leading "/", e.g. "/index.html"
    std::span<const std::uint8_t> brotli;  // the file's bytes, one Brotli stream
};

// The generated table and the script hashes ("'sha256-<base64>'") recorded with it.
std::span<const WebAsset> web_assets();
std::span<const std::string_view> web_script_hashes();

struct ServedAsset {
    std::string key;           // the asset that answered (the document for client routes)
    std::string content_type;  // by extension
    std::string body;          // decompressed
    bool is_document = false;  // answered with the security policy header
};

// Exact key, then key + "/index.html", then key + ".html", else the document "/index.html".
ServedAsset serve_asset(std::string_view path);

// The configured content security policy with the recorded script hashes added to script-src.
std::string content_security_policy();

// `policy` ("a x; b y") with `sources` appended to its directive named `directive`.
std::string policy_with_sources(std::string_view policy, std::string_view directive,
                                std::span<const std::string_view> sources);

}  // namespace kelmora::shell
