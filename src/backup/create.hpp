#pragma once
// Making one backup archive: the database (copied by VACUUM INTO on a connection of its own) and
// every file of the images and logos folders, Deflate-compressed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "data_paths.hpp"
#include "error.hpp"
#include "record.hpp"

namespace kelmora::backup {

struct BackupResult {
    bool success = false;
    std::string message;
    std::optional<std::string> backupPath;
    std::uint64_t durationMs = 0;
    std::uint64_t imageCount = 0;
};
KELMORA_RECORD(BackupResult, success, message, backupPath, durationMs, imageCount)

// Writes "kelmora_backup_<UTC stamp>.zip" of the database and the image folders of `data` into
// `backup_dir` (created with its parents). The
// archive is written under a temporary name and renamed when complete; a failure leaves neither
// the archive nor the temporary database copy behind. One creation runs at a time per process.
Result<BackupResult> create_backup(const DataPaths& data, const std::filesystem::path& backup_dir);

}  // namespace kelmora::backup
