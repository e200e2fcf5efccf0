/*
 * Decides whether a window may call a plugin command, from a table compiled into the program. On
 * first use the table is expanded into a map from keys such as "plugin:dialog|ask" to grants, and
 * later callers share that one set. A check looks up the exact key, then compares the calling
 * window and page with the key's grants. A key without an entry is refused, so a new plugin
 * command stays out of the page's reach until the table names it.
 */
#include "shell/permissions.hpp"

#include <array>

#include "util.hpp"

namespace kelmora::shell {

namespace {

// What the window "main" holds, resolved to commands: the core default sets, the dialog,
// notification, os, process, store and updater defaults, analytics' track_event, and window
// show / set_focus on top of the window default set.
struct Held {
    std::string_view plugin;
    std::string_view commands;  // space-separated
};

// Adjacent literals are joined as they stand, so a piece that another one follows must end in a
// space. Without it, "remove " and "remove_at" would become the single command "removeremove_at".
constexpr std::array kHeld{
    Held{"app",
         "bundle_type identifier name register_listener remove_listener shell_version version"},
    Held{"aptabase", "track_event"},
    Held{"dialog", "ask confirm message open save"},
    Held{"event", "emit emit_to listen unlisten"},
    Held{"image", "from_bytes from_path new rgba size"},
    Held{"menu",
         "append create_default get insert is_checked is_enabled items new popup prepend remove "
         "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
         "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
    Held{"notification",
         "batch cancel check_permissions create_channel delete_channel get_active get_pending "
         "is_permission_granted list_channels notify permission_state register_action_types "
         "register_listener remove_active request_permission show"},
    Held{"os", "arch exe_extension family locale os_type platform version"},
    Held{"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    Held{"process", "exit restart"},
    Held{"resources", "close"},
    Held{"store",
         "clear delete entries get get_store has keys length load reload reset save set values"},
    Held{"tray",
         "get_by_id new remove_by_id set_icon set_icon_as_template set_menu "
         "set_show_menu_on_left_click "
         "set_temp_dir_path set_title set_tooltip set_visible"},
    Held{"updater", "check download download_and_install install"},
    Held{"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
    Held{"window",
         "available_monitors current_monitor cursor_position get_all_windows inner_position "
         "inner_size "
         "internal_toggle_maximize is_always_on_top is_closable is_decorated is_enabled is_focused "
         "is_fullscreen is_maximizable is_maximized is_minimizable is_minimized is_resizable "
         "is_visible "
         "monitor_from_point outer_position outer_size primary_monitor scale_factor set_focus show "
         "theme "
         "title"},
};

CapabilitySet resolve() {
    CapabilitySet set;
    for (const auto& held : kHeld) {
        std::string_view rest = held.commands;
        while (!rest.empty()) {
            // For "ask confirm" the first pass finds the space at 3, takes "ask" and leaves
            // "confirm"; the second finds no space, takes the whole rest and ends the loop. Two
            // spaces in a row would grant an empty command.
            auto end = rest.find(' ');
            auto command = rest.substr(0, end);
            set.allowed[cat("plugin:", held.plugin, "|", command)].push_back(Grant{true, "main"});
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }
    return set;
}

bool holds(const std::vector<Grant>& grants, std::string_view window_label, bool local_page) {
    // One matching grant is enough. A local_only grant for "main" does not cover that window while
    // it shows a page other than the program's own.
    for (const auto& g : grants)
        if (g.window == window_label && (local_page || !g.local_only))
            return true;
    return false;
}

}  // namespace

const CapabilitySet& capabilities() {
    // A local static is initialised once even when several threads arrive together, and the set is
    // const afterwards, so readers need no lock.
    static const CapabilitySet set = resolve();
    return set;
}

std::expected<void, std::string> check_permission(const CapabilitySet& set, std::string_view key,
                                                  std::string_view window_label, bool local_page) {
    std::string k(key);
    auto refused = [&] { return std::unexpected(cat(key, " not allowed by ACL")); };
    // Denial is tested first, so it outweighs a grant of the same key.
    if (set.denied.contains(k))
        return refused();
    auto a = set.allowed.find(k);
    if (a == set.allowed.end() || !holds(a->second, window_label, local_page))
        return refused();
    return {};
}

}  // namespace kelmora::shell
