// The whole IPC surface in one place: every command name with its mode and keys, in decoding
// order. A command that is one store call names the store function with its mode
// (read_command / write_command, store_command.hpp); the others name their body in commands/.
// `state`, `scheduler`, `app` and `appHandle` are not sent by the page. `.changing(…)` names the
// record families a successful call changes, the family its answer is first; the page reads the
// others again in the stores that hold them (ui/src/stores/follow.ts).
#include "command_table.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "commands/actions.hpp"
#include "commands/ai.hpp"
#include "commands/ai_reports.hpp"
#include "commands/backup.hpp"
#include "commands/changelog.hpp"
#include "commands/images.hpp"
#include "commands/persons.hpp"
#include "commands/progress.hpp"
#include "commands/projects.hpp"
#include "commands/references.hpp"
#include "commands/reminders.hpp"
#include "commands/reports.hpp"
#include "commands/settings.hpp"
#include "commands/url_title.hpp"
#include "db/blockers.hpp"
#include "db/collections.hpp"
#include "ipc/command.hpp"
#include "shell/plugin.hpp"
#include "store_command.hpp"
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
    sync_command<&commands::get_changelog>("get_changelog", "app"),
    // actions
    read_command<&db::actions::list_actions>("list_actions", "state, filter"),
    read_command<&db::actions::get_action>("get_action", "state, id"),
    write_command<&db::actions::create_action>("create_action", "state, input").changing("actions"),
    write_command<&db::actions::batch_create_actions>("batch_create_actions", "state, inputs")
        .changing("actions"),
    // A `project_id` of null takes the project away; absent keeps it.
    write_command<&db::actions::update_action>("update_action", "state, id, input")
        .changing("actions"),
    write_command<&db::actions::change_action_status>("change_action_status", "state, id, input")
        .changing("actions, reminders"),
    // In one write: the status, and for a top-level action its project taken away.
    write_command<&db::actions::return_action_to_inbox>("return_action_to_inbox", "state, id")
        .changing("actions"),
    write_command<&db::actions::delete_action>("delete_action", "state, id")
        .changing("actions, reminder_logs"),
    write_command<&db::actions::set_focus_slot>("set_focus_slot", "state, id, input")
        .changing("actions"),
    write_command<&db::actions::clear_focus_slot>("clear_focus_slot", "state, id")
        .changing("actions"),
    read_command<&db::actions::list_all_subtasks>("list_all_subtasks", "state"),
    read_command<&db::actions::list_subtasks>("list_subtasks", "state, parentId"),
    // [total, done]
    sync_command<&commands::count_subtasks>("count_subtasks", "state, parentId"),
    write_command<&db::actions::reorder_actions>("reorder_actions", "state, items")
        .changing("actions"),
    write_command<&db::actions::carry_over_focus_actions>("carry_over_focus_actions",
                                                          "state, today")
        .changing("actions"),
    // action notes images
    read_command<&db::actions::list_notes_images>("get_action_notes_images", "state, actionId"),
    sync_command<&commands::upload_action_notes_image>(
        "upload_action_notes_image", "appHandle, state, actionId, imageData, originalName")
        .changing("notes_images"),
    sync_command<&commands::delete_action_notes_image>("delete_action_notes_image",
                                                       "appHandle, state, id, fileName")
        .changing("notes_images"),
    // projects and their logo files
    sync_command<&commands::list_projects>("list_projects", "state, includeArchived"),
    write_command<&db::projects::create_project>("create_project", "state, input")
        .changing("projects"),
    write_command<&db::projects::update_project>("update_project", "state, id, input")
        .changing("projects"),
    // Archiving sets status archived; unarchiving always restores active.
    write_command<&db::projects::archive_project>("archive_project", "state, id, archived")
        .changing("projects"),
    write_command<&db::projects::reorder_projects>("reorder_projects", "state, items")
        .changing("projects"),
    // Copies the chosen file into the logos folder; answers the icon text "image:<file>".
    sync_command<&commands::upload_project_logo>("upload_project_logo", "appHandle, filePath"),
    sync_command<&commands::delete_project_logo>("delete_project_logo", "appHandle, fileName"),
    sync_command<&commands::get_logo_path>("get_logo_path", "appHandle, fileName"),
    sync_command<&commands::project_logo_exists>("project_logo_exists", "appHandle, fileName"),
    // collections
    read_command<&db::collections::list_collections>("list_collections", "state"),
    read_command<&db::collections::get_collection>("get_collection", "state, id"),
    write_command<&db::collections::create_collection>("create_collection", "state, input")
        .changing("collections"),
    write_command<&db::collections::update_collection>("update_collection", "state, id, input")
        .changing("collections"),
    write_command<&db::collections::delete_collection>("delete_collection", "state, id")
        .changing("collections, projects"),
    write_command<&db::collections::reorder_collections>("reorder_collections", "state, items")
        .changing("collections"),
    read_command<&db::collections::get_collection_stats>("get_collection_stats",
                                                         "state, collectionId"),
    // reminders and their trigger history
    read_command<&db::reminders::list_reminders>("list_reminders", "state, actionId"),
    write_command<&db::reminders::create_reminder>("create_reminder", "state, actionId, input")
        .changing("reminders"),
    write_command<&db::reminders::update_reminder>("update_reminder", "state, id, input")
        .changing("reminders"),
    write_command<&db::reminders::delete_reminder>("delete_reminder", "state, id")
        .changing("reminders"),
    // projectId absent: the logs of every project.
    sync_command<&commands::list_reminder_logs>("list_reminder_logs",
                                                "state, page, pageSize, projectId"),
    sync_command<&commands::list_reminder_logs_by_action>("list_reminder_logs_by_action",
                                                          "state, actionId, page, pageSize"),
    // people, blockers, references, web page titles, progress log and progress images
    sync_command<&commands::list_persons>("list_persons", "state, includeArchived"),
    write_command<&db::persons::create_person>("create_person", "state, input").changing("persons"),
    write_command<&db::persons::update_person>("update_person", "state, id, input")
        .changing("persons"),
    write_command<&db::blockers::create_blocker>("create_blocker", "state, input")
        .changing("blockers"),
    write_command<&db::blockers::update_blocker>("update_blocker", "state, id, input")
        .changing("blockers"),
    write_command<&db::blockers::resolve_blocker>("resolve_blocker", "state, id")
        .changing("blockers"),
    read_command<&db::blockers::list_blockers_for_action>("list_blockers_for_action",
                                                          "state, actionId"),
    read_command<&db::references::list_references>("list_references", "state, actionId"),
    read_command<&db::references::get_reference>("get_reference", "state, id"),
    write_command<&db::references::create_reference>("create_reference", "state, actionId, input")
        .changing("references"),
    write_command<&db::references::update_reference_title>("update_reference", "state, id, input")
        .changing("references"),
    write_command<&db::references::delete_reference>("delete_reference", "state, id")
        .changing("references"),
    // The opener needs the shell; `app` is supplied by it, never sent by the page.
    sync_command<&commands::open_reference>("open_reference", "app, reference"),
    // Only http:// and https:// addresses are opened.
    sync_command<&commands::open_url>("open_url", "app, url"),
    async_command<&commands::fetch_url_title>("fetch_url_title", "app, url"),
    // The progress log.
    read_command<&db::progress::list_progress>("list_progress", "state, actionId"),
    read_command<&db::progress::get_progress>("get_progress", "state, id"),
    write_command<&db::progress::create_progress>("create_progress", "state, actionId, input")
        .changing("progress"),
    write_command<&db::progress::update_progress>("update_progress", "state, id, input")
        .changing("progress"),
    sync_command<&commands::delete_progress>("delete_progress", "appHandle, state, id")
        .changing("progress"),
    read_command<&db::progress::get_latest_progress>("get_latest_progress", "state, actionId"),
    // At most 500 ids a call; an id asked twice is answered once.
    sync_command<&commands::get_latest_progress_batch>("get_latest_progress_batch",
                                                       "state, actionIds"),
    read_command<&db::progress::list_subtask_progress>("list_subtask_progress", "state, parentId"),
    sync_command<&commands::upload_progress_image>(
        "upload_progress_image", "appHandle, state, progressId, imageData, originalName")
        .changing("progress"),
    sync_command<&commands::delete_progress_image>("delete_progress_image",
                                                   "appHandle, state, id, fileName")
        .changing("progress"),
    // The absolute path of a notes or progress image (the page makes an address of it).
    sync_command<&commands::get_image_path>("get_image_path", "appHandle, fileName"),
    // backup and restore
    async_command<&commands::get_backup_config>("get_backup_config", "scheduler"),
    async_command<&commands::set_backup_config>("set_backup_config", "scheduler, app, config"),
    async_command<&commands::create_backup_now>("create_backup_now", "app, scheduler"),
    async_command<&commands::list_all_backups>("list_all_backups", "scheduler, app"),
    sync_command<&commands::get_backup_info>("get_backup_info", "scheduler, app, backupPath"),
    async_command<&commands::restore_from_backup>("restore_from_backup",
                                                  "app, scheduler, backupPath"),
    async_command<&commands::delete_backup>("delete_backup", "scheduler, app, backupPath"),
    // The chosen folder, or null when the dialog was cancelled.
    async_command<&commands::select_backup_directory>("select_backup_directory", "app"),
    sync_command<&commands::detect_cloud_dirs>("detect_cloud_dirs", ""),
    sync_command<&commands::reveal_backup_in_folder>("reveal_backup_in_folder",
                                                     "scheduler, app, backupPath"),
    // Why the restore asked for did not happen at this start: told once, then null.
    sync_command<&commands::take_restore_failure>("take_restore_failure", "notice"),
    // AI assistant: settings, the connection test, rewriting and dump parsing
    async_command<&commands::get_ai_config>("get_ai_config", "app"),
    async_command<&commands::set_ai_config>("set_ai_config", "app, config"),
    async_command<&commands::test_ai_connection>("test_ai_connection", "app"),
    async_command<&commands::ai_optimize_title>("ai_optimize_title", "app, context"),
    async_command<&commands::ai_optimize_notes>("ai_optimize_notes", "app, context"),
    async_command<&commands::ai_optimize_progress>("ai_optimize_progress", "app, context"),
    async_command<&commands::ai_parse_dump>("ai_parse_dump", "app, context"),
    async_command<&commands::ai_parse_dump_stream>("ai_parse_dump_stream",
                                                   "app, context, sessionId"),
    // stored reports and insight statistics
    async_command<&commands::save_ai_report>("save_ai_report", "state, input"),
    async_command<&commands::get_ai_report>("get_ai_report", "state, input"),
    async_command<&commands::list_ai_reports>("list_ai_reports", "state, input"),
    async_command<&commands::compute_insights>("compute_insights", "state"),
    // reports and the insight narrative written by the chat service
    async_command<&commands::ai_generate_report>("ai_generate_report", "app, state, input"),
    async_command<&commands::ai_generate_report_stream>("ai_generate_report_stream",
                                                        "app, state, input"),
    async_command<&commands::ai_generate_insights_stream>("ai_generate_insights_stream",
                                                          "app, state, sessionId"),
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

std::span<const ipc::CommandSpec> command_table() {
    return kCommands;
}

bool invoke_handler(ipc::Call& call) {
    auto it = by_name().find(call.name);
    if (it == by_name().end())
        return false;
    it->second->handler(*it->second, std::move(call));
    return true;
}

void run_command(ipc::Call call) {
    if (!invoke_handler(call))
        ipc::reject_unknown_command(call);
}

void dispatch_page_call(ipc::Call call, const shell::CallOrigin& origin) {
    if (!shell::dispatch_plugin_call(call, origin))
        run_command(std::move(call));
}

}  // namespace kelmora
