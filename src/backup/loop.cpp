/*
 * Runs scheduled backups as one coroutine on the application's io context, handing the file work
 * to the blocking pool so that the io thread stays free. It first sweeps leftovers, then
 * alternates between waiting and a pass. A pass reads the settings anew from the shared scheduler,
 * then makes the archive, stores the time, prunes and sends the event, in that order.
 */
#include "backup/loop.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include <exception>

#include "base/on_pool.hpp"
#include "backup/create.hpp"
#include "backup/listing.hpp"
#include "backup/time.hpp"
#include "event_table.hpp"
#include "log.hpp"
#include "shell/shell.hpp"
#include "util.hpp"

namespace kelmora::backup {

namespace {

// The path as an optional value is written in the log: Some("path").
std::string some_text(const std::string& text) {
    // Quotes and backslashes get a backslash before them: a"b becomes Some("a\"b"). Bytes of
    // multi-byte UTF-8 characters never equal either, so going byte by byte is enough.
    std::string out = "Some(\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\")";
}

}  // namespace

boost::asio::awaitable<void> run_backup_pass(AppHandle app,
                                             std::shared_ptr<BackupScheduler> scheduler,
                                             DataPaths paths) {
    // A copy for the whole pass: settings changed while the archive is made do not alter its
    // folder or pruning limit.
    auto config = co_await read_backup_config(*scheduler);
    if (!config.enabled || !config.backupDir)
        co_return;
    if (!backup_due(config.lastBackupAt, config.intervalHours, Clock::now()))
        co_return;
    std::filesystem::path dir = *config.backupDir;

    log::info(kSchedulerLogTarget, "Scheduled backup starting...");
    auto& rt = app->runtime();
    // Capturing by reference works because this coroutine's frame, with `paths` and `dir`, stays
    // alive while it waits for the pool.
    auto make = [&] { return create_backup(paths, dir); };
    auto result = co_await on_blocking_pool(rt, std::move(make));
    if (!result) {
        auto text = result.error().text();
        log::error(kSchedulerLogTarget, cat("Scheduled backup failed: ", text));
        emit_event(app, events::kBackupFailed, BackupFailedPayload{text});
        // No time is stored on failure, so the next pass tries again instead of waiting out the
        // interval.
        co_return;
    }
    log::info(kSchedulerLogTarget,
              cat("Scheduled backup completed: ", some_text(result->backupPath.value_or(""))));
    auto now = rfc3339_utc(Clock::now());
    auto saved =
        co_await store_last_backup_at(*scheduler, std::move(now), OnSaveFailure::UpdateShared);
    // The archive exists by now, so a failed save or prune is only logged and the completed event
    // still goes out.
    if (!saved)
        log::error(kSchedulerLogTarget,
                   cat("Failed to save config after backup: ", saved.error().text()));

    // Named as the archive to keep, so even with maxBackups 0 the new one survives.
    std::filesystem::path made = result->backupPath.value_or("");
    auto prune = [&] { return prune_old_backups(dir, config.maxBackups, made); };
    auto pruned = co_await on_blocking_pool(rt, std::move(prune));
    if (!pruned)
        log::error(kSchedulerLogTarget,
                   cat("Failed to cleanup old backups: ", pruned.error().text()));
    emit_event(app, events::kBackupCompleted, *result);
}

boost::asio::awaitable<void> run_backup_scheduler(AppHandle app,
                                                  std::shared_ptr<BackupScheduler> scheduler,
                                                  DataPaths paths) {
    log::info(kSchedulerLogTarget, "Backup scheduler started");
    // Interrupted runs of earlier starts leave temporary copies behind; none of this run exists
    // yet, and the time bound keeps a copy a command starts meanwhile.
    {
        // Taken before the first co_await, because a command may begin a backup while the settings
        // are read.
        auto started = std::filesystem::file_time_type::clock::now();
        auto config = co_await read_backup_config(*scheduler);
        // Runs on the pool also because the sweep takes the creation lock and can wait for a whole
        // backup to end.
        auto sweep = [&] {
            std::size_t removed = sweep_temp_backups(paths.data_dir / "backups", started);
            if (config.backupDir) {
                removed += sweep_temp_backups(*config.backupDir, started);
                restrict_archives(*config.backupDir);
            }
            return removed;
        };
        auto removed = co_await on_blocking_pool(app->runtime(), std::move(sweep));
        if (removed > 0)
            log::info(kSchedulerLogTarget,
                      cat("Removed ", removed, " temporary files of interrupted backups"));
    }
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
    for (;;) {
        // Set again after each pass, so the period counts from its end: a pass of 40 seconds puts
        // 100 seconds between starts, and passes of this loop never overlap.
        timer.expires_after(kSchedulerPeriod);
        co_await timer.async_wait(boost::asio::use_awaitable);
        // No failure ends the loop; a fault in one pass is logged and the next pass comes as usual.
        try {
            auto pass = run_backup_pass(app, scheduler, paths);
            co_await std::move(pass);
        } catch (const std::exception& e) {
            log::error(kSchedulerLogTarget, cat("Scheduled backup failed: ", e.what()));
        }
    }
}

void spawn_backup_scheduler(AppHandle app, std::shared_ptr<BackupScheduler> scheduler,
                            DataPaths paths) {
    // Fetched before the call below, whose arguments move `app` away in an unspecified order.
    auto& io = app->runtime().io();
    boost::asio::co_spawn(
        io, run_backup_scheduler(std::move(app), std::move(scheduler), std::move(paths)),
        boost::asio::detached);
}

}  // namespace kelmora::backup
