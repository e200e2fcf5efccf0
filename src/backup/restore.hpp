#pragma once
// Deferred restore: a request validates the archive and leaves the marker pending_restore.json;
// the next start applies it before the database is opened.
#include <filesystem>
#include <string>

#include "data_paths.hpp"
#include "error.hpp"
#include "record.hpp"

namespace kelmora::backup {

struct RestoreResult {
    bool success = false;
    std::string message;
};
KELMORA_RECORD(RestoreResult, success, message)

// The marker's content.
struct PendingRestore {
    std::string backup_path;
    std::string requested_at;
};
KELMORA_RECORD(PendingRestore, backup_path, requested_at)

inline constexpr const char* kMarkerFileName = "pending_restore.json";
inline constexpr const char* kSafetyCopyName = "_pre_restore_safety.db";

Result<RestoreResult> request_restore(const std::filesystem::path& app_data_dir,
                                      const std::filesystem::path& archive);

// Applies a pending restore, if any. Never fails and never loses data: the archive is extracted
// into staging files first and replaces the database and the image folders only when every entry
// was extracted and the database entry is an SQLite database. Problems are logged; the marker is
// removed on every path.
void execute_pending_restore(const DataPaths& data);

}  // namespace kelmora::backup
