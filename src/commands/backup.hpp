#pragma once
// The backup commands: settings, archives on demand, listing, deleting, inspecting, restore
// requests, the folder dialog, cloud folders and reveal in the file manager.
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "app_handle.hpp"
#include "backup/cloud.hpp"
#include "backup/config.hpp"
#include "backup/create.hpp"
#include "backup/listing.hpp"
#include "backup/restore.hpp"
#include "backup/scheduler.hpp"
#include "error.hpp"

namespace kelmora::commands {

using backup::BackupScheduler;

boost::asio::awaitable<backup::BackupConfig> get_backup_config(const BackupScheduler& scheduler);
// Refuses a newly chosen backup folder inside the data folder's images or logos folder.
boost::asio::awaitable<Result<void>> set_backup_config(const BackupScheduler& scheduler,
                                                       AppHandle app, backup::BackupConfig config);
boost::asio::awaitable<Result<backup::BackupResult>> create_backup_now(
    AppHandle app, const BackupScheduler& scheduler);
boost::asio::awaitable<Result<std::vector<backup::BackupInfo>>> list_all_backups(
    const BackupScheduler& scheduler, AppHandle app);
Result<backup::BackupInfo> get_backup_info(const BackupScheduler& scheduler, AppHandle app,
                                           std::string backup_path);
boost::asio::awaitable<Result<backup::RestoreResult>> restore_from_backup(
    AppHandle app, const BackupScheduler& scheduler, std::string backup_path);
boost::asio::awaitable<Result<void>> delete_backup(const BackupScheduler& scheduler, AppHandle app,
                                                   std::string backup_path);
boost::asio::awaitable<std::optional<std::string>> select_backup_directory(AppHandle app);
std::vector<backup::CloudDir> detect_cloud_dirs();
Result<void> reveal_backup_in_folder(const BackupScheduler& scheduler, AppHandle app,
                                     std::string backup_path);
// Why the restore asked for did not happen at this start, once; null afterwards.
std::optional<std::string> take_restore_failure(const backup::RestoreNotice& notice);

}  // namespace kelmora::commands
