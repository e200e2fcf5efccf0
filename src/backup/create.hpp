#pragma once
// Making one backup archive: the database (copied by VACUUM INTO on a connection of its own) and
// every file of the images and logos folders, Deflate-compressed (backup archives and temporary
// copies among them left out).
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

// Refuses (`InvalidInput`) a backup folder inside a folder that the archive walks (images,
// logos), links and ".." resolved: each archive would hold the earlier ones and the copy being
// written. A folder that does not exist yet is checked by its path.
Result<void> check_backup_folder(const DataPaths& data, const std::filesystem::path& folder);

// Removes the temporary files ("_temp_backup_*.db" and ".zip", and the copy's "-journal",
// "-wal" and "-shm" files) that interrupted runs left in
// `dir` and that were last written before `older_than`, once no creation of this process runs;
// answers how many went.
std::size_t sweep_temp_backups(const std::filesystem::path& dir,
                               std::filesystem::file_time_type older_than);

}  // namespace kelmora::backup
