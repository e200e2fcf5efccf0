#pragma once
// The updater: the manifest check against the running version, the download of the artifact
// with its signature check, and the installation over the program. Blocking; the plugin runs it
// off the main thread.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "net/https.hpp"
#include "update/manifest.hpp"

namespace kelmora::update {

struct UpdaterSettings {
    std::string endpoint;         // the manifest's HTTPS address
    std::string pubkey;           // Base64 of the minisign public-key file
    std::string current_version;  // the running program's
    // The installed executable that an installation replaces; empty when unknown.
    std::filesystem::path install_path;
    net::HttpsOptions https;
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
    // The artifact's bytes as they arrived whole; the key and the offer's signature are read
    // first, so that nothing is fetched when either is unusable.
    std::expected<std::string, std::string> download(const Offer& offer,
                                                     const net::DownloadProgress* progress) const;
    // Checks downloaded bytes against the offer's signature and the configured key.
    std::expected<void, std::string> verify(const Offer& offer, std::string_view artifact) const;
    // Whether an installation could replace the program, asked before its download: an error
    // names a folder that cannot be written. An unknown path passes here; `install` refuses it.
    std::expected<void, std::string> check_installable() const;
    // Installs verified artifact bytes over the program.
    std::expected<void, std::string> install(std::string_view artifact) const;

    const UpdaterSettings& settings() const { return settings_; }

  private:
    UpdaterSettings settings_;
};

}  // namespace kelmora::update
