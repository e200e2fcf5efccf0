#pragma once
// BackupScheduler: the shared backup state of the process, used by the backup commands and the
// backup loop. The settings live under an asynchronous read-write lock, held only for a copy or a
// replacement; whole writes (file, then shared copy) are serialised by a second lock so the file
// and the shared settings always end up holding the same record.
#include <filesystem>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "app_handle.hpp"
#include "backup/config.hpp"
#include "base/async_lock.hpp"
#include "error.hpp"

namespace kelmora::backup {

struct BackupScheduler {
    explicit BackupScheduler(std::filesystem::path dir, BackupConfig initial)
        : app_data_dir(std::move(dir)), config(std::move(initial)) {}

    std::filesystem::path app_data_dir;
    mutable Guarded<BackupConfig> config;
    mutable AsyncRwLock writes;  // taken in write mode around a whole store
};

}  // namespace kelmora::backup

template <>
struct kelmora::ManagedState<kelmora::backup::BackupScheduler> : std::true_type {};

namespace kelmora::backup {

// Loads the settings from `app_data_dir`; cannot fail.
std::shared_ptr<BackupScheduler> init_backup_state(std::filesystem::path app_data_dir);

boost::asio::awaitable<BackupConfig> read_backup_config(const BackupScheduler& s);
// The same for the synchronous commands, which run outside the run time.
BackupConfig read_backup_config_now(const BackupScheduler& s);

// Saves `config` to the file, then replaces the shared settings; a failed save changes nothing.
boost::asio::awaitable<Result<void>> write_backup_config(const BackupScheduler& s,
                                                         BackupConfig config);

enum class OnSaveFailure { KeepShared, UpdateShared };

// Sets `lastBackupAt` alone on the current settings, so a change stored meanwhile survives. A
// failed save is answered; with UpdateShared the shared settings take the new time all the same.
boost::asio::awaitable<Result<void>> store_last_backup_at(const BackupScheduler& s, std::string at,
                                                          OnSaveFailure on_failure);

}  // namespace kelmora::backup
