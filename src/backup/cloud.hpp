#pragma once
// Folders of cloud-synchronisation services under the home folder, offered as backup folders.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "record.hpp"

namespace kelmora::backup {

struct CloudDir {
    std::string name;
    std::string path;
    std::string provider;
};
KELMORA_RECORD(CloudDir, name, path, provider)

// The user's home folder: $HOME, else the password database.
std::optional<std::filesystem::path> home_dir();

// The candidates found under `home`, in their fixed order; every problem counts as absence.
std::vector<CloudDir> detect_cloud_dirs_in(const std::filesystem::path& home);

}  // namespace kelmora::backup
