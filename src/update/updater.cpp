#include "update/updater.hpp"

#include "update/install.hpp"
#include "update/minisign.hpp"
#include "util.hpp"

namespace kelmora::update {

namespace {

// Published keys and signatures are Base64 of the whole minisign file.
std::expected<PublicKey, std::string> configured_key(std::string_view setting) {
    if (setting.empty())
        return std::unexpected(std::string("The updater has no public key configured"));
    auto text = decode_base64(setting);
    if (!text)
        return std::unexpected(cat("The updater's public key is not valid: ", text.error()));
    auto key = parse_public_key(*text);
    if (!key)
        return std::unexpected(cat("The updater's public key is not valid: ", key.error()));
    return *key;
}

bool http_ok(long status) {
    return status >= 200 && status < 300;
}

}  // namespace

std::expected<std::optional<Offer>, std::string> Updater::check() const {
    if (settings_.endpoint.empty())
        return std::unexpected(std::string("The updater has no manifest address configured"));
    if (auto key = configured_key(settings_.pubkey); !key)
        return std::unexpected(key.error());
    auto current = parse_version(settings_.current_version);
    if (!current)
        return std::unexpected(
            cat("The running program's version is not valid: ", current.error()));

    auto https = settings_.https;
    if (https.timeout_ms == 0)
        https.timeout_ms = 30000;
    auto response = net::https_get(settings_.endpoint, https);
    if (!response)
        return std::unexpected(cat("Failed to fetch the update manifest: ", response.error()));
    if (!http_ok(response->status))
        return std::unexpected(
            cat("Failed to fetch the update manifest: HTTP status ", response->status));
    auto manifest = parse_manifest(response->body);
    if (!manifest)
        return std::unexpected(manifest.error());
    if (manifest->version <= *current)
        return std::optional<Offer>();
    auto entry = platform_entry(*manifest, kPlatformKey);
    if (!entry)
        return std::unexpected(entry.error());
    return std::optional<Offer>(
        Offer{std::move(*manifest), std::move(*entry), settings_.current_version});
}

namespace {

struct Checked {
    PublicKey key;
    Signature signature;
};

std::expected<Checked, std::string> key_and_signature(const UpdaterSettings& settings,
                                                      const Offer& offer) {
    auto key = configured_key(settings.pubkey);
    if (!key)
        return std::unexpected(key.error());
    auto text = decode_base64(offer.entry.signature);
    if (!text)
        return std::unexpected(cat("Invalid update signature: ", text.error()));
    auto signature = parse_signature(*text);
    if (!signature)
        return std::unexpected(cat("Invalid update signature: ", signature.error()));
    return Checked{*key, std::move(*signature)};
}

}  // namespace

std::expected<std::string, std::string> Updater::download(
    const Offer& offer, const net::DownloadProgress* progress) const {
    if (auto usable = key_and_signature(settings_, offer); !usable)
        return std::unexpected(usable.error());
    auto response = net::https_get(offer.entry.url, settings_.https, progress);
    if (!response)
        return std::unexpected(cat("Failed to download the update: ", response.error()));
    if (!http_ok(response->status))
        return std::unexpected(
            cat("Failed to download the update: HTTP status ", response->status));
    return std::move(response->body);
}

std::expected<void, std::string> Updater::verify(const Offer& offer,
                                                 std::string_view artifact) const {
    auto checked = key_and_signature(settings_, offer);
    if (!checked)
        return std::unexpected(checked.error());
    if (auto ok = update::verify(checked->key, checked->signature, artifact); !ok)
        return std::unexpected(cat("Invalid update signature: ", ok.error()));
    return {};
}

std::expected<void, std::string> Updater::check_installable() const {
    if (settings_.install_path.empty())
        return {};
    if (auto ok = check_replaceable(settings_.install_path); !ok)
        return std::unexpected(cat("Failed to install the update: ", ok.error()));
    return {};
}

std::expected<void, std::string> Updater::install(std::string_view artifact) const {
    const auto& target = settings_.install_path;
    if (target.empty())
        return std::unexpected(
            std::string("Failed to install the update: the program's path is unknown"));
    auto program = program_from_artifact(artifact, target.filename().string());
    if (!program)
        return std::unexpected(cat("Failed to install the update: ", program.error()));
    if (auto ok = replace_executable(target, *program); !ok)
        return std::unexpected(cat("Failed to install the update: ", ok.error()));
    return {};
}

}  // namespace kelmora::update
