/*
 * Carries out the backup commands on top of the settings that the scheduler keeps. A command reads
 * those settings, derives the archive folder from them and checks a path sent by the page against
 * that folder before acting on an existing file. Creating, listing and restoring run their file
 * work on the blocking pool while the coroutine waits. A new backup has a fixed order: write the
 * archive, store its time, read the settings again, then prune.
 */
#include "commands/backup.hpp"

#include <system_error>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/on_pool.hpp"
#include "base/files.hpp"
#include "backup/scheduler.hpp"
#include "backup/time.hpp"
#include "data_paths.hpp"
#include "shell/shell.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace fs = std::filesystem;
using namespace kelmora::backup;

namespace {

Result<fs::path> get_app_data_dir(const AppHandle& app) {
    auto dir = app->app_data_dir();
    if (!dir)
        return std::unexpected(AppError::other(cat("Failed to get app data dir: ", dir.error())));
    return *dir;
}

// `backupDir` as stored, or "backups" in the data directory when none was chosen.
Result<fs::path> backup_folder(const BackupConfig& config, const AppHandle& app) {
    if (config.backupDir)
        return fs::path(*config.backupDir);
    return KELMORA_TRY(get_app_data_dir(app)) / "backups";
}

// The canonical path of `given`, which must name a file directly in the backup folder: a path
// from the page never reaches a file elsewhere.
Result<fs::path> archive_in_folder(const std::string& given, const fs::path& folder) {
    // Both sides are made canonical, so links and ".." are resolved before the comparison. With
    // the folder /b, "/b/sub/../a" becomes /b/a and is accepted, while /b/sub/a has the parent
    // /b/sub and is refused. A link inside the folder that points elsewhere is refused too, as its
    // target's parent differs.
    std::error_code ec;
    auto file = fs::canonical(given, ec);
    if (ec)
        return std::unexpected(
            AppError::other(cat("Failed to resolve backup path: ", ec.message())));
    auto dir = fs::canonical(folder, ec);
    // `ec` is tested first because `dir` holds no usable path when the folder could not be
    // resolved. A directory lying in the folder passes the parent test and is stopped by the file
    // test.
    if (ec || file.parent_path() != dir || !fs::is_regular_file(file, ec))
        return std::unexpected(
            AppError::invalid_input("The file is not an archive of the backup folder"));
    return file;
}

// The settings are passed in, so coroutines can await them and the plain functions can use
// read_backup_config_now.
Result<fs::path> archive_in_current_folder(const BackupConfig& config, const AppHandle& app,
                                           const std::string& given) {
    auto folder = KELMORA_TRY(backup_folder(config, app));
    return archive_in_folder(given, folder);
}

}  // namespace

boost::asio::awaitable<BackupConfig> get_backup_config(const BackupScheduler& scheduler) {
    co_return co_await read_backup_config(scheduler);
}

boost::asio::awaitable<Result<void>> set_backup_config(const BackupScheduler& scheduler,
                                                       AppHandle app, BackupConfig config) {
    // Only a new choice is refused: settings that name a folder chosen before such folders were
    // refused stay changeable (the archive leaves the backups found there out).
    if (config.backupDir && !config.backupDir->empty() &&
        !fs::path(*config.backupDir).is_absolute())
        co_return std::unexpected(AppError::invalid_input(
            cat("The backup folder must be an absolute path: ", *config.backupDir)));
    auto stored = co_await read_backup_config(scheduler);
    // Both sides are optionals: with nothing stored, a first choice differs and is checked.
    // Sending the stored folder back unchanged, or clearing the choice, skips the check, so other
    // settings can still be saved.
    if (config.backupDir && config.backupDir != stored.backupDir) {
        auto data_dir = get_app_data_dir(app);
        if (!data_dir)
            co_return std::unexpected(data_dir.error());
        auto allowed = check_backup_folder(DataPaths::under(*data_dir), *config.backupDir);
        if (!allowed)
            co_return std::unexpected(allowed.error());
    }
    co_return co_await write_backup_config(scheduler, std::move(config));
}

boost::asio::awaitable<Result<BackupResult>> create_backup_now(AppHandle app,
                                                               const BackupScheduler& scheduler) {
    auto data_dir = get_app_data_dir(app);
    if (!data_dir)
        co_return std::unexpected(data_dir.error());
    auto config = co_await read_backup_config(scheduler);
    // The same rule as backup_folder, written out here because the data directory is already
    // resolved and is needed for the archive's contents as well.
    fs::path folder = config.backupDir ? fs::path(*config.backupDir) : *data_dir / "backups";
    // The closure borrows `data_dir` and `folder` by reference. Both live in the coroutine frame,
    // and the call is awaited before the frame can end; starting it without waiting would leave
    // the references dangling.
    auto make = [&] { return create_backup(DataPaths::under(*data_dir), folder); };
    auto result = co_await on_blocking_pool(app->runtime(), std::move(make));
    // A failed archive returns here, before the time is stored, so the last backup time moves only
    // after an archive was made.
    if (!result)
        co_return result;
    auto now = rfc3339_utc(Clock::now());
    auto stored =
        co_await store_last_backup_at(scheduler, std::move(now), OnSaveFailure::KeepShared);
    // The archive already exists when this error is returned, and the pruning below is skipped.
    if (!stored)
        co_return std::unexpected(stored.error());

    // The settings may have changed while the archive was being written, so the limit is read
    // afresh. `folder` stays the one the archive went into, even if another has been chosen since.
    auto current = co_await read_backup_config(scheduler);
    fs::path made = result->backupPath.value_or("");
    // A failed prune leaves old archives for the next run; the new archive is made all the same.
    auto prune = [&] { return prune_old_backups(folder, current.maxBackups, made); };
    (void)co_await on_blocking_pool(app->runtime(), std::move(prune));
    co_return result;
}

boost::asio::awaitable<Result<std::vector<BackupInfo>>> list_all_backups(
    const BackupScheduler& scheduler, AppHandle app) {
    auto config = co_await read_backup_config(scheduler);
    auto folder = backup_folder(config, app);
    if (!folder)
        co_return std::unexpected(folder.error());
    // `folder` is borrowed from this frame, which is kept alive by awaiting the pool's answer.
    auto list = [&] { return list_backups(*folder); };
    co_return co_await on_blocking_pool(app->runtime(), std::move(list));
}

// This is a plain function and cannot await, hence the immediate read of the settings; the file is
// read on the calling thread.
Result<BackupInfo> get_backup_info(const BackupScheduler& scheduler, AppHandle app,
                                   std::string backup_path) {
    // A missing file answers the reader's own text.
    if (exists_at(backup_path))
        KELMORA_TRY(archive_in_current_folder(read_backup_config_now(scheduler), app, backup_path));
    return backup_info(backup_path);
}

boost::asio::awaitable<Result<RestoreResult>> restore_from_backup(AppHandle app,
                                                                  const BackupScheduler& scheduler,
                                                                  std::string backup_path) {
    auto data_dir = get_app_data_dir(app);
    if (!data_dir)
        co_return std::unexpected(data_dir.error());
    fs::path archive = backup_path;
    if (exists_at(archive)) {
        auto config = co_await read_backup_config(scheduler);
        auto inside = archive_in_current_folder(config, app, backup_path);
        if (!inside)
            co_return std::unexpected(inside.error());
        // From here on the resolved path is used, so the restore request names the same path that
        // the folder check accepted. A path where nothing exists skips this block and is passed on
        // as given.
        archive = *inside;
    }
    auto request = [&] { return request_restore(*data_dir, archive); };
    co_return co_await on_blocking_pool(app->runtime(), std::move(request));
}

boost::asio::awaitable<Result<void>> delete_backup(const BackupScheduler& scheduler, AppHandle app,
                                                   std::string backup_path) {
    std::error_code ec;
    auto file = fs::canonical(backup_path, ec);
    if (ec)
        co_return std::unexpected(
            AppError::other(cat("Failed to resolve backup path: ", ec.message())));
    // The name is taken from the resolved path, so a link is judged by the name of its target and
    // not by its own.
    auto name = file.filename().native();
    if (name.empty() || !is_valid_utf8(name))
        co_return std::unexpected(AppError::invalid_input("Invalid file path"));
    if (!is_archive_name(name))
        co_return std::unexpected(AppError::invalid_input("Not a valid backup file"));
    auto config = co_await read_backup_config(scheduler);
    auto inside = archive_in_current_folder(config, app, backup_path);
    if (!inside)
        co_return std::unexpected(inside.error());
    // The path removed is the one the folder check returned. If the file has vanished since,
    // remove() reports false without setting `ec`, and the command still succeeds.
    fs::remove(*inside, ec);
    if (ec)
        co_return std::unexpected(AppError::other(cat("Failed to delete backup: ", ec.message())));
    co_return Result<void>{};
}

boost::asio::awaitable<std::optional<std::string>> select_backup_directory(AppHandle app) {
    // A named closure: g++ 12 destroys a closure written inside the co_await expression twice,
    // and with it one reference to the shell on every call.
    auto initiate = [app](auto handler) {
        // An asio handler for use_awaitable can only be moved, and it is needed in two nested
        // closures. The shared pointer keeps it alive until the dialog answers and makes the
        // callback copyable.
        auto h = std::make_shared<decltype(handler)>(std::move(handler));
        // The dialog may answer on any thread; the command resumes on its own executor.
        app->pick_folder("Select Backup Directory", [h](std::optional<fs::path> path) {
            auto ex = boost::asio::get_associated_executor(*h);
            // Posting resumes the coroutine on its own executor and not inside the dialog's
            // callback. The handler is moved out when called, so it may run once; a second answer
            // from the dialog would break this.
            boost::asio::post(
                ex, [h, path = std::move(path)]() mutable { std::move (*h)(std::move(path)); });
        });
    };
    auto chosen = co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                       void(std::optional<fs::path>)>(
        std::move(initiate), boost::asio::use_awaitable);
    // An empty answer from the dialog is passed on as null, not as an error.
    if (!chosen)
        co_return std::nullopt;
    co_return path_text(*chosen);
}

std::vector<CloudDir> detect_cloud_dirs() {
    // Without a home directory there is nowhere to look, so the list is empty and no error is
    // raised.
    auto home = home_dir();
    if (!home)
        return {};
    return detect_cloud_dirs_in(*home);
}

Result<void> reveal_backup_in_folder(const BackupScheduler& scheduler, AppHandle app,
                                     std::string backup_path) {
    // Tested before the folder check, which would otherwise answer a missing file with its failure
    // to resolve the path.
    if (!exists_at(backup_path))
        return std::unexpected(AppError::not_found("Backup file not found"));
    auto file =
        KELMORA_TRY(archive_in_current_folder(read_backup_config_now(scheduler), app, backup_path));
    auto shown = app->reveal_in_folder(file);
    if (!shown)
        return std::unexpected(AppError::other(cat("Failed to reveal in Finder: ", shown.error())));
    return {};
}

std::optional<std::string> take_restore_failure(const backup::RestoreNotice& notice) {
    return notice.take();
}

}  // namespace kelmora::commands
