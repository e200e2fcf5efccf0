// One program per user: the first start owns the application id on the session bus, as GTK
// programs do (GtkApplication's unique name); a later start asks it to raise its window and ends
// before it opens the data, so two programs never share one database.
#include "log.hpp"
#include "shell/gtk_shell.hpp"
#include "util.hpp"

namespace kelmora::shell {

bool GtkShell::claim_application_id() {
    // A run driven by WebDriver is the driver's own program, whatever else runs.
    GApplicationFlags flags =
        options_.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    application_ =
        GObjectRef<GtkApplication>(gtk_application_new(context_.config->identifier.c_str(), flags));
    auto* app = G_APPLICATION(application_.get());
    // "--capture" of a later start reaches this one as the application's action "capture".
    GSimpleAction* capture = g_simple_action_new("capture", nullptr);
    g_signal_connect(capture, "activate", G_CALLBACK(&GtkShell::on_capture_action), this);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(capture));
    g_object_unref(capture);
    GError* error = nullptr;
    // Without a session bus GLib registers the program as the only one it knows of.
    if (!g_application_register(app, nullptr, &error)) {
        log::error("kelmora::shell",
                   cat("cannot claim the application id: ", error ? error->message : "?"));
        g_clear_error(&error);
        return true;
    }
    if (!g_application_get_is_remote(app)) {
        g_signal_connect(app, "activate", G_CALLBACK(&GtkShell::on_second_start), this);
        return true;
    }
    // The first program gets "Activate" (or the action "capture") with this start's startup id,
    // so the desktop lets its window take the focus. The call is only queued: send it before the
    // process ends.
    if (options_.capture)
        g_action_group_activate_action(G_ACTION_GROUP(app), "capture", nullptr);
    else
        g_application_activate(app);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    // The process ends next; the application is never finalized, which would warn that it is
    // still registered.
    g_object_ref(app);
    return false;
}

// Presented at once, inside the signal: GtkApplication hands this start's startup id to the
// display only for as long as the signal runs.
void GtkShell::on_second_start(GApplication*, gpointer self) {
    static_cast<GtkShell*>(self)->present_for_second_start();
}

bool GtkShell::present_for_second_start() {
    GtkWindow* window = start_failed_ ? failure_dialog_ : window_;
    if (!window)
        return false;
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_deiconify(window);
    gtk_window_present(window);
    return !start_failed_;
}

void GtkShell::on_capture_action(GSimpleAction*, GVariant*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->present_for_second_start() && shell->hooks_.quick_capture)
        shell->hooks_.quick_capture(shell->handle());
}

}  // namespace kelmora::shell
