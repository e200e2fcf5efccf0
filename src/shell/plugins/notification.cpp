// plugin:notification: desktop notifications through the shell (libnotify on the desktop). The
// freedesktop service needs no permission, so the permission queries answer "granted"; pending,
// active and channel lists belong to mobile systems and are always empty here.
#include "shell/plugins/plugins.hpp"

namespace kelmora::shell::plugins {

namespace {

void show_one(const PluginCall& call, const boost::json::value& options) {
    Notification n{string_arg(options, "title").value_or(""),
                   string_arg(options, "body").value_or("")};
    if (auto ok = call.app()->notify(n); !ok)
        return call.responder().reject(ok.error());
    call.responder().resolve("null");
}

void notify(const PluginCall& call) {
    const auto* options = arg(call.args, "options");
    if (!options || !options->is_object())
        return reject_missing(call, "options");
    show_one(call, *options);
}

void batch(const PluginCall& call) {
    const auto* list = arg(call.args, "notifications");
    if (!list || !list->is_array())
        return reject_missing(call, "notifications");
    for (const auto& options : list->get_array()) {
        Notification n{string_arg(options, "title").value_or(""),
                       string_arg(options, "body").value_or("")};
        if (auto ok = call.app()->notify(n); !ok)
            return call.responder().reject(ok.error());
    }
    call.responder().resolve("null");
}

// Clicks on a notification are not reported by this shell; the listener is kept by the page
// and never called.
void register_listener(const PluginCall& call) {
    if (!string_arg(call.args, "event"))
        return reject_missing(call, "event");
    call.responder().resolve("null");
}

void answer(const PluginCall& call, std::string_view json) {
    call.responder().resolve(std::string(json));
}

constexpr CommandEntry kCommands[] = {
    {"notify", &notify},
    {"show", &notify},
    {"batch", &batch},
    {"is_permission_granted", [](const PluginCall& c) { answer(c, "true"); }},
    {"request_permission", [](const PluginCall& c) { answer(c, "\"granted\""); }},
    {"permission_state", [](const PluginCall& c) { answer(c, "\"granted\""); }},
    {"check_permissions", [](const PluginCall& c) { answer(c, "\"granted\""); }},
    {"register_listener", &register_listener},
    {"register_action_types", [](const PluginCall& c) { answer(c, "null"); }},
    {"get_pending", [](const PluginCall& c) { answer(c, "[]"); }},
    {"get_active", [](const PluginCall& c) { answer(c, "[]"); }},
    {"list_channels", [](const PluginCall& c) { answer(c, "[]"); }},
    {"cancel", [](const PluginCall& c) { answer(c, "null"); }},
    {"remove_active", [](const PluginCall& c) { answer(c, "null"); }},
    {"create_channel", [](const PluginCall& c) { answer(c, "null"); }},
    {"delete_channel", [](const PluginCall& c) { answer(c, "null"); }},
};

}  // namespace

std::unique_ptr<Plugin> make_notification_plugin() {
    return std::make_unique<TablePlugin>("notification", kCommands);
}

}  // namespace kelmora::shell::plugins
