// The whole IPC surface in one place: every command name with its mode and keys, in decoding
// order. `state`, `scheduler`, `app` and `appHandle` are not sent by the page.
#include "command_table.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "changelog.hpp"
#include "commands/backup.hpp"
#include "commands/settings.hpp"
#include "ipc/command.hpp"
#include "util.hpp"

namespace kelmora {

namespace {

using ipc::async_command;
using ipc::sync_command;

constexpr ipc::CommandSpec kCommands[] = {
    // settings
    sync_command<&commands::get_setting>("get_setting", "state, key"),
    sync_command<&commands::set_setting>("set_setting", "state, key, value"),
    // release notes
    sync_command<&changelog::get_changelog>("get_changelog", "app"),
    // backup and restore
    async_command<&commands::get_backup_config>("get_backup_config", "scheduler"),
    async_command<&commands::set_backup_config>("set_backup_config", "scheduler, config"),
    async_command<&commands::create_backup_now>("create_backup_now", "app, scheduler"),
    async_command<&commands::list_all_backups>("list_all_backups", "scheduler, app"),
    sync_command<&commands::get_backup_info>("get_backup_info", "scheduler, app, backupPath"),
    async_command<&commands::restore_from_backup>("restore_from_backup", "app, scheduler, backupPath"),
    async_command<&commands::delete_backup>("delete_backup", "scheduler, app, backupPath"),
    async_command<&commands::select_backup_directory>("select_backup_directory", "app"),
    sync_command<&commands::detect_cloud_dirs>("detect_cloud_dirs", ""),
    sync_command<&commands::reveal_backup_in_folder>("reveal_backup_in_folder", "scheduler, app, backupPath"),
};

const std::unordered_map<std::string_view, const ipc::CommandSpec*>& by_name() {
    static const auto map = [] {
        std::unordered_map<std::string_view, const ipc::CommandSpec*> m;
        for (const auto& spec : kCommands) m.emplace(spec.name, &spec);
        return m;
    }();
    return map;
}

}  // namespace

std::span<const ipc::CommandSpec> command_table() { return kCommands; }

bool invoke_handler(ipc::Call& call) {
    auto it = by_name().find(call.name);
    if (it == by_name().end()) return false;
    it->second->handler(*it->second, std::move(call));
    return true;
}

void reject_unknown_command(ipc::Call& call) {
    call.responder.reject(cat("Command ", call.name, " not found"));
}

}  // namespace kelmora
