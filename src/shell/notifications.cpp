// Desktop notifications through libnotify (freedesktop notifications over D-Bus).
#include <glib.h>
#include <libnotify/notify.h>

#include <mutex>

#include "shell/app_config.hpp"
#include "shell/gobject_ref.hpp"
#include "shell/shell.hpp"

namespace kelmora::shell {
namespace {

// Unknown capabilities count as markup, so nothing is ever read as markup by mistake.
bool server_reads_markup() {
    GList* caps = notify_get_server_caps();
    if (!caps)
        return true;
    bool markup = false;
    for (GList* c = caps; c; c = c->next)
        if (g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0)
            markup = true;
    g_list_free_full(caps, g_free);
    return markup;
}

}  // namespace

std::expected<void, std::string> Shell::do_notify(const Notification& n) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // The server names the program by the desktop entry's name and finds its icon through the
    // entry ("desktop-entry") or the icon theme (the icon is named like the entry).
    const AppConfig& config = app_config();
    if (!notify_is_initted() && !notify_init(config.product_name.c_str()))
        return std::unexpected(std::string("notification service unavailable"));
    // A server with body markup would read "<b>x</b>" in a title as markup: escape it there so
    // it shows as typed. A server without it shows the body as plain text, entities included.
    GCharPtr body(server_reads_markup() ? g_markup_escape_text(n.body.c_str(), -1)
                                        : g_strdup(n.body.c_str()));
    GObjectRef<NotifyNotification> note(
        notify_notification_new(n.title.c_str(), body.get(), config.identifier.c_str()));
    body.reset();
    notify_notification_set_hint_string(note.get(), "desktop-entry", config.identifier.c_str());
    GError* raw = nullptr;
    gboolean shown = notify_notification_show(note.get(), &raw);
    GErrorPtr error(raw);
    if (!shown)
        return std::unexpected(std::string(error ? error->message : "notification failed"));
    return {};
}

}  // namespace kelmora::shell
