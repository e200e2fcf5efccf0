#pragma once
// Reading the backup folder: one archive's description, the archives newest first, pruning.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"

namespace kelmora::backup {

struct BackupInfo {
    std::string filename;
    std::string path;
    std::uint64_t size = 0;
    std::string createdAt;
    std::optional<std::uint64_t> imageCount;
    bool isValid = false;
};
KELMORA_RECORD(BackupInfo, filename, path, size, createdAt, imageCount, isValid)

// Describes one archive from its central directory; the name need not have the archive form.
Result<BackupInfo> backup_info(const std::filesystem::path& archive);

// The readable archives of `dir` ("kelmora_backup_*.zip"), newest first; none when `dir` is
// missing.
Result<std::vector<BackupInfo>> list_backups(const std::filesystem::path& dir);

// Makes every archive of `dir` ("kelmora_backup_*.zip") its owner's alone (0600), as the program
// now writes them: archives an earlier version left readable by all are tightened at start.
void restrict_archives(const std::filesystem::path& dir);

// Keeps the newest `limit` archives of `dir` and removes older ones. Never removes `keep` (the
// archive just made) nor an archive whose name carries no valid time.
Result<void> prune_old_backups(const std::filesystem::path& dir, std::uint32_t limit,
                               const std::optional<std::filesystem::path>& keep = std::nullopt);

}  // namespace kelmora::backup
