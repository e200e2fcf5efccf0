#pragma once
// The background backup loop: every 60 seconds, a scheduled archive when one is due.
#include <chrono>
#include <filesystem>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "app_handle.hpp"
#include "backup/scheduler.hpp"
#include "data_paths.hpp"

namespace kelmora::backup {

inline constexpr const char* kSchedulerLogTarget = "kelmora_lib::backup::scheduler";
inline constexpr std::chrono::seconds kSchedulerPeriod{60};

// One pass: reads the settings and, when automatic backups are on, a folder is set and the interval
// has passed, makes an archive, records its time, prunes and sends "backup-completed" (or
// "backup-failed").
boost::asio::awaitable<void> run_backup_pass(AppHandle app,
                                             std::shared_ptr<BackupScheduler> scheduler,
                                             DataPaths paths);

// Never returns: sleeps 60 seconds, then makes a pass, for as long as the process lives.
boost::asio::awaitable<void> run_backup_scheduler(AppHandle app,
                                                  std::shared_ptr<BackupScheduler> scheduler,
                                                  DataPaths paths);

// Spawns run_backup_scheduler on the application's run time without waiting for it.
void spawn_backup_scheduler(AppHandle app, std::shared_ptr<BackupScheduler> scheduler,
                            DataPaths paths);

}  // namespace kelmora::backup
