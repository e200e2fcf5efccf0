/*
 * Turns the JSON text of an update manifest into a checked Manifest and later picks one platform's
 * address and signature out of it. parse_manifest tests the shared fields first and keeps the
 * whole JSON tree in the result. platform_entry reads that tree, so it needs a Manifest that came
 * from parse_manifest. A fault in one platform's entry surfaces only when that platform is asked
 * for.
 */
#include "update/manifest.hpp"

#include <boost/json/parse.hpp>

#include "util.hpp"

namespace kelmora::update {

namespace {

std::unexpected<std::string> malformed(std::string_view why) {
    return std::unexpected(cat("Invalid update manifest: ", why));
}

// Missing and non-text values both give null. The pointer refers into the object and is valid only
// while that object lives unmoved.
const boost::json::string* text_field(const boost::json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? &v->get_string() : nullptr;
}

}  // namespace

std::expected<Manifest, std::string> parse_manifest(std::string_view json_text) {
    boost::json::value root;
    try {
        root = boost::json::parse(json_text);
    } catch (const std::exception& e) {
        return malformed(cat("not JSON (", e.what(), ")"));
    }
    if (!root.is_object())
        return malformed("not a JSON object");
    const auto& o = root.get_object();
    const auto* version = text_field(o, "version");
    if (!version)
        return malformed("no \"version\" text");
    auto parsed = parse_version(*version);
    if (!parsed)
        return malformed(parsed.error());
    Manifest m{std::move(*parsed), std::string(*version), {}, std::nullopt, {}};
    // A JSON null counts as absent, while a number or a list is an error.
    if (const auto* v = o.if_contains("notes"); v && !v->is_null()) {
        if (!v->is_string())
            return malformed("\"notes\" is not a text");
        m.notes = std::string(v->get_string());
    }
    if (const auto* v = o.if_contains("pub_date"); v && !v->is_null()) {
        if (!v->is_string())
            return malformed("\"pub_date\" is not a text");
        m.pub_date = std::string(v->get_string());
    }
    const auto* platforms = o.if_contains("platforms");
    if (!platforms || !platforms->is_object())
        return malformed("no \"platforms\" object");
    // The move comes last because o, version and platforms all point into root.
    m.raw = std::move(root);
    return m;
}

std::expected<PlatformEntry, std::string> platform_entry(const Manifest& manifest,
                                                         std::string_view platform) {
    // Neither lookup can fail for a parsed manifest, since parse_manifest refuses one whose
    // "platforms" is missing or not an object.
    const auto& platforms = manifest.raw.get_object().at("platforms").get_object();
    const auto* entry = platforms.if_contains(platform);
    if (!entry)
        return std::unexpected(
            cat("The update manifest offers nothing for the platform ", platform));
    if (!entry->is_object())
        return malformed(cat("the entry of ", platform, " is not an object"));
    const auto* url = text_field(entry->get_object(), "url");
    const auto* signature = text_field(entry->get_object(), "signature");
    if (!url || url->empty())
        return malformed(cat("the entry of ", platform, " has no \"url\""));
    if (!signature || signature->empty())
        return malformed(cat("the entry of ", platform, " has no \"signature\""));
    return PlatformEntry{std::string(*url), std::string(*signature)};
}

}  // namespace kelmora::update
