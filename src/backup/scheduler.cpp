/*
 * Loads, reads and stores the backup settings. Both store functions save to the file first and
 * change the shared copy afterwards, so readers wait only for the short in-memory change and not
 * for the disk. The `writes` lock is taken before the lock inside `config`, and new code should
 * keep that order.
 */
#include "backup/scheduler.hpp"

namespace kelmora::backup {

std::shared_ptr<BackupScheduler> init_backup_state(std::filesystem::path app_data_dir) {
    // Loaded in a statement of its own, because the next one moves the path away.
    auto config = load_backup_config(app_data_dir);
    return std::make_shared<BackupScheduler>(std::move(app_data_dir), std::move(config));
}

boost::asio::awaitable<BackupConfig> read_backup_config(const BackupScheduler& s) {
    co_return co_await s.config.copy();
}

BackupConfig read_backup_config_now(const BackupScheduler& s) {
    return s.config.copy_blocking();
}

boost::asio::awaitable<Result<void>> write_backup_config(const BackupScheduler& s,
                                                         BackupConfig config) {
    // Held until the coroutine ends, so it also covers the awaits below.
    auto serial = co_await s.writes.lock(AsyncRwLock::Mode::Write);
    auto saved = save_backup_config(s.app_data_dir, config);
    if (!saved)
        co_return saved;
    auto replace = [&](BackupConfig& shared) { shared = std::move(config); };
    co_await s.config.modify(std::move(replace));
    co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> store_last_backup_at(const BackupScheduler& s, std::string at,
                                                          OnSaveFailure on_failure) {
    auto serial = co_await s.writes.lock(AsyncRwLock::Mode::Write);
    // Under the serialising lock nobody else stores, so this copy stays current until we replace
    // it.
    auto next = co_await s.config.copy();
    next.lastBackupAt = at;
    auto saved = save_backup_config(s.app_data_dir, next);
    if (saved || on_failure == OnSaveFailure::UpdateShared) {
        // Only this field is touched in the shared settings; `at` lives in the coroutine's frame
        // until the change is made.
        auto stamp = [&](BackupConfig& shared) { shared.lastBackupAt = at; };
        co_await s.config.modify(std::move(stamp));
    }
    co_return saved;
}

}  // namespace kelmora::backup
