// The whole IPC surface in one place: every command name with its mode and keys, in decoding
// order. `state`, `scheduler`, `app` and `appHandle` are not sent by the page.
#include "command_table.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "changelog.hpp"
#include "commands/reminders.hpp"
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
    // reminders and their trigger history
    sync_command<&commands::list_reminders>("list_reminders", "state, actionId"),
    sync_command<&commands::create_reminder>("create_reminder", "state, actionId, input"),
    sync_command<&commands::update_reminder>("update_reminder", "state, id, input"),
    sync_command<&commands::delete_reminder>("delete_reminder", "state, id"),
    sync_command<&commands::list_reminder_logs>("list_reminder_logs", "state, page, pageSize, projectId"),
    sync_command<&commands::list_reminder_logs_by_action>("list_reminder_logs_by_action",
                                                          "state, actionId, page, pageSize"),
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
