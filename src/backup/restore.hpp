#pragma once
// Deferred restore: a request validates the archive and leaves the marker pending_restore.json;
// the next start applies it before the database is opened.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app_handle.hpp"

#include "backup/restore_extract.hpp"
#include "backup/restore_swap.hpp"
#include "data_paths.hpp"
#include "error.hpp"
#include "record.hpp"
#include "sqlite/connection.hpp"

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

// Applies a pending restore, if any: the archive is extracted into the staging folder, checked
// (an SQLite database of ours, within the limits: by default those of the data folder's file
// system) and swapped in as a recorded swap; or completes a swap an earlier start left. Answers
// the archive whose data now awaits its check, or why the restore failed. Problems are logged and
// leave the data as it was; the marker is removed on every path.
RestoreOutcome execute_pending_restore(const DataPaths& t,
                                       std::optional<RestoreLimits> limits = {});

// Why the restore the user asked for did not happen at this start, held until the page takes it
// (it may ask long after the start): the user must not be left to find the old data unexplained.
class RestoreNotice {
  public:
    void set(std::string reason) const;
    // The reason, once; nullopt afterwards and when the start restored nothing or succeeded.
    std::optional<std::string> take() const;

  private:
    mutable std::mutex mutex_;
    mutable std::optional<std::string> reason_;
};

using OpenDatabase =
    std::function<sqlite::Result<sqlite::Connection>(const std::filesystem::path&)>;

// The start-up's way to the database: any pending restore first, then `open` (open and migrate).
// A restored database that does not open, migrate or hold the current schema is replaced by the
// previous data (logged), which is opened instead; the previous data goes only once the restored
// one works. A restore that failed leaves its reason in `notice`.
sqlite::Result<sqlite::Connection> restore_and_open(const DataPaths& t, const OpenDatabase& open,
                                                    const RestoreNotice& notice,
                                                    std::optional<RestoreLimits> limits = {});

}  // namespace kelmora::backup

template <>
struct kelmora::ManagedState<kelmora::backup::RestoreNotice> : std::true_type {};
