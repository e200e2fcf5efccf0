// The page's scheme follows the desktop's colour-scheme preference. GNOME and other desktops state
// it through the XDG settings portal, which GTK 3 does not read. WebKit takes the page's
// "prefers-color-scheme" from GTK's "gtk-application-prefer-dark-theme" (and follows it live),
// so the portal's value is set there: one path for the page, the window and the dialogs.
#include <string_view>

#include "shell/color_scheme.hpp"
#include "shell/gtk_shell.hpp"

namespace kelmora::shell {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr const char* kDarkSetting = "gtk-application-prefer-dark-theme";

void apply(ColorSchemePreference preference) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings)
        return;
    // No preference: GTK's own setting again (its settings file, XSETTINGS or the theme).
    if (preference == ColorSchemePreference::none)
        gtk_settings_reset_property(settings, kDarkSetting);
    else
        g_object_set(settings, kDarkSetting, preference == ColorSchemePreference::dark, nullptr);
}

void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
        return;
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (std::string_view(name_space) == kNamespace && std::string_view(key) == kKey)
        apply(color_scheme_from_portal(value));
    g_variant_unref(value);
}

void read_setting(GDBusConnection* bus, const char* method);

// `older` is set for the answer of Read, the method portals before ReadOne had.
void on_read(GObject* source, GAsyncResult* result, gpointer older) {
    auto* bus = G_DBUS_CONNECTION(source);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(bus, result, &error);
    if (!reply) {
        bool unknown_method = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        g_clear_error(&error);
        if (unknown_method && !older)
            read_setting(bus, "Read");
        // No portal, or no such setting: GTK's own setting stays.
        return;
    }
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) {
        GVariant* value = g_variant_get_child_value(reply, 0);
        apply(color_scheme_from_portal(value));
        g_variant_unref(value);
    }
    g_variant_unref(reply);
}

void read_setting(GDBusConnection* bus, const char* method) {
    // Asynchronous: a portal that is slow to start (it is started on demand) never holds the
    // window back.
    g_dbus_connection_call(bus, kPortal, kPortalPath, kSettings, method,
                           g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &on_read,
                           std::string_view(method) == "Read" ? GINT_TO_POINTER(1) : nullptr);
}

}  // namespace

void follow_desktop_color_scheme() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return;  // no session bus: GTK's own setting
    // Subscribed before the first read, so no change falls between the two. The subscription
    // and the connection live as long as the process.
    g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPortalPath,
                                       kNamespace, G_DBUS_SIGNAL_FLAGS_NONE, &on_setting_changed,
                                       nullptr, nullptr);
    read_setting(bus, "ReadOne");
}

}  // namespace kelmora::shell
