/*
 * Answers a request path with a file from the page table compiled into the program, and builds the
 * content security policy. serve_asset tries several keys with find_asset, unpacks the match with
 * decompress and labels it by the extension of the key that was found. No unpacked body is kept,
 * so a second request for the same path decompresses again. The policy takes its own way:
 * policy_with_sources merges the recorded script hashes into the configured text, and
 * content_security_policy keeps the result for the life of the process.
 */
#include "shell/web_assets.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <brotli/decode.h>

#include "shell/app_config.hpp"
#include "util.hpp"

namespace kelmora::shell {

namespace {

// The table is built from the page at compile time, so a stream that does not decode is a
// broken build, not a run-time condition.
std::string decompress(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state)
        throw std::runtime_error("Brotli decoder could not be created");
    std::string out;
    std::size_t available_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    for (;;) {
        std::uint8_t chunk[64 * 1024];
        std::size_t available_out = sizeof chunk;
        std::uint8_t* next_out = chunk;
        auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                    &available_out, &next_out, nullptr);
        // The chunk is filled from its start on each pass, so only what this pass wrote, 64 KiB
        // less the space left free, is appended. This comes before the result is tested because
        // the last pass may bring bytes too.
        out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return out;
        // The whole stream was handed over at the start, so a decoder that asks for more input has
        // met a truncated one, which is an error like corrupt data.
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
            throw std::runtime_error("embedded asset is not a complete Brotli stream");
    }
}

std::string_view extension_of(std::string_view key) {
    auto slash = key.rfind('/');
    auto dot = key.rfind('.');
    // A dot in a folder name is no extension: "/v1.2/readme" gives an empty one, "/app.min.js"
    // gives "js".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return key.substr(dot + 1);
}

std::string content_type_of(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html"},        {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"css", "text/css"},          {"json", "application/json"}, {"map", "application/json"},
        {"svg", "image/svg+xml"},     {"png", "image/png"},         {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},       {"gif", "image/gif"},         {"webp", "image/webp"},
        {"ico", "image/x-icon"},      {"woff", "font/woff"},        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},          {"otf", "font/otf"},          {"txt", "text/plain"},
        {"wasm", "application/wasm"},
    };
    auto ext = extension_of(key);
    for (auto [e, type] : kTypes)
        if (e == ext)
            return std::string(type);
    return "application/octet-stream";
}

std::vector<std::string_view> split_sources(std::string_view directive) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < directive.size();) {
        auto end = std::min(directive.find(' ', at), directive.size());
        if (end > at)
            words.push_back(directive.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

const WebAsset* find_asset(std::string_view key) {
    auto assets = web_assets();
    auto it = std::ranges::find(assets, key, &WebAsset::key);
    return it == assets.end() ? nullptr : &*it;
}

}  // namespace

ServedAsset serve_asset(std::string_view path) {
    // The query and fragment never name an asset.
    path = path.substr(0, path.find_first_of("?#"));
    // Only the lookups with an added ending use the stripped form: "/" becomes an empty base and
    // so finds "/index.html", and "/docs/" asks for "/docs/index.html".
    std::string base(path);
    while (!base.empty() && base.back() == '/') base.pop_back();
    const WebAsset* asset = path.empty() ? nullptr : find_asset(path);
    if (!asset)
        asset = find_asset(cat(base, "/index.html"));
    if (!asset)
        asset = find_asset(cat(base, ".html"));
    // Client-side routes ("/projects") get the document; the router restores the view.
    if (!asset)
        asset = find_asset("/index.html");
    if (!asset)
        throw std::logic_error("the embedded page has no /index.html");
    ServedAsset served;
    served.key = std::string(asset->key);
    served.content_type = content_type_of(asset->key);
    served.body = decompress(asset->brotli);
    served.is_document = extension_of(asset->key) == "html";
    return served;
}

std::string policy_with_sources(std::string_view policy, std::string_view directive,
                                std::span<const std::string_view> sources) {
    std::string out;
    for (std::size_t start = 0; start <= policy.size();) {
        auto end = std::min(policy.find("; ", start), policy.size());
        std::string_view part = policy.substr(start, end - start);
        if (!out.empty())
            out += "; ";
        out += part;
        // Equality is tested first, so the index after the name stays inside the part; the space
        // keeps "script-src-elem" from matching "script-src". A policy without the directive comes
        // back unchanged.
        if (part == directive || (part.starts_with(directive) && part[directive.size()] == ' '))
            for (auto words = split_sources(part); auto source : sources)
                if (std::ranges::find(words, source) == words.end())
                    out += cat(" ", source);
        start = end + 2;
    }
    return out;
}

std::string content_security_policy() {
    // Built on the first call and then kept, so a later change of the configuration would not
    // show.
    static const std::string policy =
        policy_with_sources(configured_csp(), "script-src", web_script_hashes());
    return policy;
}

}  // namespace kelmora::shell
