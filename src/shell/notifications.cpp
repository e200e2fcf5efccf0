// Desktop notifications through libnotify (freedesktop notifications over D-Bus).
#include <glib.h>
#include <libnotify/notify.h>

#include <mutex>

#include "shell/shell.hpp"

namespace kelmora::shell {

std::expected<void, std::string> Shell::do_notify(const Notification& n) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (!notify_is_initted() && !notify_init("Kelmora"))
        return std::unexpected(std::string("notification service unavailable"));
    // Bodies may carry markup; escape so a title such as "<b>x</b>" shows as typed.
    gchar* body = g_markup_escape_text(n.body.c_str(), -1);
    NotifyNotification* note = notify_notification_new(n.title.c_str(), body, nullptr);
    g_free(body);
    GError* error = nullptr;
    gboolean shown = notify_notification_show(note, &error);
    g_object_unref(note);
    if (!shown) {
        std::string text = error ? error->message : "notification failed";
        if (error) g_error_free(error);
        return std::unexpected(std::move(text));
    }
    return {};
}

}  // namespace kelmora::shell
