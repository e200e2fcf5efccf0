/*
 * Carries an update from the manifest to the replaced program, in steps that the caller runs in
 * order. check yields an Offer, download turns it into an ArtifactFile, verify tests that file,
 * and install puts its program in place. install looks at no signature itself, so verify must have
 * succeeded on the same artifact first. The methods share only the settings, which they never
 * change, and the downloaded file lives as long as its ArtifactFile object.
 */
#include "update/updater.hpp"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/files.hpp"
#include "base/unique_fd.hpp"
#include "update/install.hpp"
#include "update/minisign.hpp"
#include "util.hpp"

namespace kelmora::update {

namespace {

// Published keys and signatures are Base64 of the whole minisign file.
std::expected<PublicKey, std::string> configured_key(std::string_view setting) {
    if (setting.empty())
        return std::unexpected(std::string("The updater has no public key configured"));
    // There are two layers of Base64: this one yields the text of the key file, whose second line
    // parse_public_key decodes again.
    auto text = decode_base64(setting);
    if (!text)
        return std::unexpected(cat("The updater's public key is not valid: ", text.error()));
    auto key = parse_public_key(*text);
    if (!key)
        return std::unexpected(cat("The updater's public key is not valid: ", key.error()));
    return *key;
}

// Only the 2xx range passes, so a 304 is a failure just as a 404 is.
bool http_ok(long status) {
    return status >= 200 && status < 300;
}

}  // namespace

std::expected<std::optional<Offer>, std::string> Updater::check() const {
    if (settings_.endpoint.empty())
        return std::unexpected(std::string("The updater has no manifest address configured"));
    // The key is not used here. Reading it now reports a bad configuration before any request is
    // made and before an update is offered that could not be verified.
    if (auto key = configured_key(settings_.pubkey); !key)
        return std::unexpected(key.error());
    auto current = parse_version(settings_.current_version);
    if (!current)
        return std::unexpected(
            cat("The running program's version is not valid: ", current.error()));

    // A copy, so that the limits set for this request do not leak into the settings or the
    // download.
    auto https = settings_.https;
    if (https.timeout_ms == 0)
        https.timeout_ms = 30000;
    https.max_body_bytes = kMaxManifestBytes;
    auto response = net::https_get(settings_.endpoint, https);
    if (!response)
        return std::unexpected(cat("Failed to fetch the update manifest: ", response.error()));
    if (!http_ok(response->status))
        return std::unexpected(
            cat("Failed to fetch the update manifest: HTTP status ", response->status));
    auto manifest = parse_manifest(response->body);
    if (!manifest)
        return std::unexpected(manifest.error());
    // An equal version is no update either. This comes before the platform lookup, so a manifest
    // without an entry for this platform is an error only when it announces something newer.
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

// Both download and verify come through here, so an offer whose key or signature cannot be read
// fails in the same way before the transfer and after it.
std::expected<Checked, std::string> key_and_signature(const UpdaterSettings& settings,
                                                      const Offer& offer) {
    auto key = configured_key(settings.pubkey);
    if (!key)
        return std::unexpected(key.error());
    // As with the key, the outer Base64 holds the whole signature file.
    auto text = decode_base64(offer.entry.signature);
    if (!text)
        return std::unexpected(cat("Invalid update signature: ", text.error()));
    auto signature = parse_signature(*text);
    if (!signature)
        return std::unexpected(cat("Invalid update signature: ", signature.error()));
    return Checked{*key, std::move(*signature)};
}

// The version the trusted comment names in its field "version:X.Y.Z" (the fields are separated
// by tabs, as `minisign -t` writes them): the signed build must be the offered version and newer
// than the running one, so that an older build signed in its day cannot come back as an update.
std::expected<void, std::string> check_signed_version(const Offer& offer,
                                                      std::string_view trusted_comment) {
    constexpr std::string_view kField = "version:";
    std::optional<std::string_view> signed_text;
    // Stops at the first matching field. In "timestamp:1\tversion:1.4.0\tfile:x" the second pass
    // finds "1.4.0"; a field such as "file:version:2" does not match, because the name must start
    // the field.
    for (std::string_view rest = trusted_comment; !signed_text;) {
        auto end = rest.find('\t');
        auto field = rest.substr(0, end);
        if (field.starts_with(kField))
            signed_text = field.substr(kField.size());
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    if (!signed_text)
        return std::unexpected(
            std::string("Invalid update signature: the trusted comment names no version"));
    auto signed_version = parse_version(*signed_text);
    if (!signed_version)
        return std::unexpected(cat("Invalid update signature: the signed version \"",
                                   *signed_text, "\" is not valid: ", signed_version.error()));
    // The manifest itself carries no signature that is checked here, so its version counts only if
    // the signed comment repeats it. The parsed versions are compared, not their texts.
    if (*signed_version != offer.manifest.version)
        return std::unexpected(cat("Invalid update signature: the signed version ", *signed_text,
                                   " is not the offered version ", offer.manifest.version_text));
    auto current = parse_version(offer.current_version);
    // A running version that cannot be parsed leads to refusal, since nothing could then show that
    // the signed build is newer.
    if (!current || *signed_version <= *current)
        return std::unexpected(cat("Invalid update signature: the signed version ", *signed_text,
                                   " is not newer than the running version ",
                                   offer.current_version));
    return {};
}

}  // namespace

ArtifactFile::~ArtifactFile() {
    // A moved-from object has an empty path, so just the last holder removes the file.
    if (path_.empty())
        return;
    // The error code overload keeps the destructor from throwing; a file that is already gone does
    // not matter.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

namespace {

// A new file (0600) beside the program, or in the system's temporary folder where that folder
// takes none or the program's path is unknown.
std::expected<std::pair<ArtifactFile, UniqueFd>, std::string> artifact_file(
    const std::filesystem::path& install_path) {
    // Candidates in order of preference: the program's folder first, then the temporary one. A
    // folder that cannot be determined is simply left out.
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    if (auto program = std::filesystem::absolute(install_path, ec); !install_path.empty() && !ec)
        folders.push_back(program.parent_path());
    auto temp = std::filesystem::temp_directory_path(ec);
    if (!ec)
        folders.push_back(temp);
    // Reported only when there is no folder to try; otherwise the error of the last attempt
    // replaces it.
    int error = ENOENT;
    for (const auto& folder : folders) {
        std::string name = folder / ".kelmora.download-XXXXXX";
        // mkostemp writes the chosen characters over the X's in name, so name is the real path
        // only after this call.
        UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
        if (fd.valid())
            return std::pair{ArtifactFile(name), std::move(fd)};
        error = errno;
    }
    return std::unexpected(cat("cannot make a file for the download: ", std::strerror(error)));
}

}  // namespace

std::expected<ArtifactFile, std::string> Updater::download(
    const Offer& offer, const net::DownloadProgress* progress) const {
    if (auto usable = key_and_signature(settings_, offer); !usable)
        return std::unexpected(usable.error());
    auto made = artifact_file(settings_.install_path);
    if (!made)
        return std::unexpected(cat("Failed to download the update: ", made.error()));
    // These refer into made, which still owns both. On an error return below, its destruction
    // removes the partial file.
    auto& [file, fd] = *made;
    const auto& limits = settings_.download;
    auto https = settings_.https;
    // The download's own limits replace whatever size, rate and time bounds the general HTTPS
    // settings hold.
    https.max_body_bytes = limits.max_bytes;
    https.low_speed_bytes = limits.min_bytes_per_second;
    https.stall_timeout_s = limits.min_rate_window_s;
    https.timeout_ms = limits.whole_ms;
    // A returned text signals a failed write, and nullopt means that the chunk was written in
    // full.
    net::BodySink sink = [&fd](std::string_view chunk) -> std::optional<std::string> {
        if (!write_all(fd.get(), chunk))
            return cat("cannot write the download: ", std::strerror(errno));
        return std::nullopt;
    };
    auto response = net::https_get_to(offer.entry.url, https, sink, progress);
    if (!response)
        return std::unexpected(cat("Failed to download the update: ", response.error()));
    // The status is tested after the transfer, so any body written for a failed request goes away
    // with the file.
    if (!http_ok(response->status))
        return std::unexpected(
            cat("Failed to download the update: HTTP status ", response->status));
    // Closing can report a write error that was delayed until now, for example on a network file
    // system. Ignoring it could pass on an incomplete file as finished.
    if (!fd.close())
        return std::unexpected(
            cat("Failed to download the update: cannot write the download: ", std::strerror(errno)));
    // The explicit move is required, as file names a part of made and the class cannot be copied.
    // It also empties the path left in made, whose destruction would otherwise delete the
    // download.
    return std::move(file);
}

std::expected<void, std::string> Updater::verify(const Offer& offer,
                                                 const ArtifactFile& artifact) const {
    auto checked = key_and_signature(settings_, offer);
    if (!checked)
        return std::unexpected(checked.error());
    // This must come before the version check, because the trusted comment is proven only by the
    // global signature tested in here.
    if (auto ok = update::verify_file(checked->key, checked->signature, artifact.path()); !ok)
        return std::unexpected(cat("Invalid update signature: ", ok.error()));
    return check_signed_version(offer, checked->signature.trusted_comment);
}

std::expected<void, std::string> Updater::check_installable() const {
    if (settings_.install_path.empty())
        return {};
    if (auto ok = check_replaceable(settings_.install_path); !ok)
        return std::unexpected(cat("Failed to install the update: ", ok.error()));
    return {};
}

std::expected<void, std::string> Updater::install(const ArtifactFile& artifact) const {
    const auto& target = settings_.install_path;
    if (target.empty())
        return std::unexpected(
            std::string("Failed to install the update: the program's path is unknown"));
    // The artifact is held in memory whole, up to the download's size limit.
    auto bytes = read_text_file(artifact.path());
    if (!bytes)
        return std::unexpected(
            cat("Failed to install the update: cannot read the download: ", bytes.error()));
    // Only the last part of the path is passed on: for "/opt/app/tool" that is "tool".
    auto program = program_from_artifact(*bytes, target.filename().string());
    if (!program)
        return std::unexpected(cat("Failed to install the update: ", program.error()));
    // The target is handed over for replacement only here, so a failure in the steps above leaves
    // the installed program as it was.
    if (auto ok = replace_executable(target, *program); !ok)
        return std::unexpected(cat("Failed to install the update: ", ok.error()));
    return {};
}

}  // namespace kelmora::update
