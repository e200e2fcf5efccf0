// plugin:notification: desktop notifications through the shell (libnotify on the desktop). The
// freedesktop service needs no permission, so the permission queries answer "granted"; pending,
// active and channel lists belong to mobile systems and are always empty here.
#include "shell/plugins/plugins.hpp"

namespace kelmora::shell::plugins {

namespace {

struct NotificationOptions {
    std::optional<std::string> title;
    std::optional<std::string> body;
};
KELMORA_RECORD(NotificationOptions, title, body)

struct NotifyArgs {
    NotificationOptions options;
};
KELMORA_RECORD(NotifyArgs, options)

struct BatchArgs {
    std::vector<NotificationOptions> notifications;
};
KELMORA_RECORD(BatchArgs, notifications)

struct ListenerArgs {
    std::string event;
};
KELMORA_RECORD(ListenerArgs, event)

Notification notification_of(const NotificationOptions& options) {
    return {options.title.value_or(""), options.body.value_or("")};
}

void notify(const PluginCall& call) {
    auto args = plugin_args<NotifyArgs>(call);
    if (!args)
        return;
    if (auto ok = call.app()->notify(notification_of(args->options)); !ok)
        return call.responder().reject(ok.error());
    call.responder().resolve("null");
}

void batch(const PluginCall& call) {
    auto args = plugin_args<BatchArgs>(call);
    if (!args)
        return;
    for (const auto& options : args->notifications) {
        if (auto ok = call.app()->notify(notification_of(options)); !ok)
            return call.responder().reject(ok.error());
    }
    call.responder().resolve("null");
}

// Clicks on a notification are not reported by this shell; the listener is kept by the page
// and never called.
void accept_click_listener(const PluginCall& call) {
    if (!plugin_args<ListenerArgs>(call))
        return;
    call.responder().resolve("null");
}

void answer(const PluginCall& call, std::string_view json) {
    call.responder().resolve(std::string(json));
}

constexpr CommandEntry kNotificationCommands[] = {
    {"notify", &notify},
    {"show", &notify},
    {"batch", &batch},
    {"is_permission_granted", [](const PluginCall& c) { answer(c, "true"); }},
    {"request_permission", [](const PluginCall& c) { answer(c, "\"granted\""); }},
    {"permission_state", [](const PluginCall& c) { answer(c, "\"granted\""); }},
    {"check_permissions", [](const PluginCall& c) { answer(c, "\"granted\""); }},
    {"register_listener", &accept_click_listener},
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
    return std::make_unique<TablePlugin>("notification", kNotificationCommands);
}

}  // namespace kelmora::shell::plugins
