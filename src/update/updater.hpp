#pragma once
// The updater: the manifest check against the running version, the download of the artifact
// with its signature check, and the installation over the program. Blocking; the plugin runs it
// off the main thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/https.hpp"
#include "update/manifest.hpp"

namespace kelmora::update {

// The bounds of an artifact's download: a fixed size (the program is about 20 MB), a least rate
// kept over a window, and a time for the whole transfer. Tests lower them.
struct DownloadLimits {
    std::uint64_t max_bytes = std::uint64_t{256} * 1024 * 1024;
    long min_bytes_per_second = 1024;
    long min_rate_window_s = 30;
    long whole_ms = 30L * 60 * 1000;
};

// The most of a manifest that is read.
inline constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

struct UpdaterSettings {
    std::string endpoint;         // the manifest's HTTPS address
    std::string pubkey;           // Base64 of the minisign public-key file
    std::string current_version;  // the running program's
    // The installed executable that an installation replaces; empty when unknown.
    std::filesystem::path install_path;
    net::HttpsOptions https;
    DownloadLimits download;
};

// A downloaded artifact: a file of its own (0600) beside the program, removed with this object.
class ArtifactFile {
  public:
    explicit ArtifactFile(std::filesystem::path path) : path_(std::move(path)) {}
    ArtifactFile(ArtifactFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    ArtifactFile& operator=(ArtifactFile&&) = delete;
    ArtifactFile(const ArtifactFile&) = delete;
    ~ArtifactFile();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A newer version than the running one, as the manifest offers it.
struct Offer {
    Manifest manifest;
    PlatformEntry entry;
    std::string current_version;
};

class Updater {
  public:
    explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

    // nullopt when the manifest offers nothing newer.
    std::expected<std::optional<Offer>, std::string> check() const;
    // The artifact, streamed into a file beside the program (the system's temporary folder where
    // that folder takes none) within `DownloadLimits`; the key and the offer's signature are read
    // first, so that nothing is fetched when either is unusable.
    std::expected<ArtifactFile, std::string> download(const Offer& offer,
                                                      const net::DownloadProgress* progress) const;
    // Checks a downloaded artifact against the offer's signature and the configured key, and the
    // version its trusted comment signs against the offered and the running one.
    std::expected<void, std::string> verify(const Offer& offer, const ArtifactFile& artifact) const;
    // Whether an installation could replace the program, asked before its download: an error
    // names a folder that cannot be written. An unknown path passes here; `install` refuses it.
    std::expected<void, std::string> check_installable() const;
    // Installs a verified artifact over the program.
    std::expected<void, std::string> install(const ArtifactFile& artifact) const;

    const UpdaterSettings& settings() const { return settings_; }

  private:
    UpdaterSettings settings_;
};

}  // namespace kelmora::update
