/*
 * Finds the user's home folder and checks which known synchronisation folders exist below a given
 * one. The search takes the home folder as an argument and does not look it up itself.
 */
#include "backup/cloud.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.hpp"

namespace kelmora::backup {

std::optional<std::filesystem::path> home_dir() {
    // An empty HOME counts as unset; as a path it would make the candidates relative to the
    // working directory.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home);
    // The entry belongs to the C library and may be overwritten by a later lookup, so the path is
    // copied out at once.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return std::filesystem::path(pw->pw_dir);
    return std::nullopt;
}

std::vector<CloudDir> detect_cloud_dirs_in(const std::filesystem::path& home) {
    struct Candidate {
        std::filesystem::path below;
        const char* name;
        const char* provider;
    };
    const Candidate candidates[] = {
        {std::filesystem::path("Library") / "Mobile Documents" / "com~apple~CloudDocs",
         "iCloud Drive", "icloud"},
        {"Dropbox", "Dropbox", "dropbox"},
        {"OneDrive", "OneDrive", "onedrive"},
    };
    std::vector<CloudDir> out;
    for (const auto& c : candidates) {
        auto path = home / c.below;
        if (exists_at(path))
            out.push_back({c.name, path_text(path), c.provider});
    }
    return out;
}

}  // namespace kelmora::backup
