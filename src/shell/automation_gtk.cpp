// "--automation": WebKitWebDriver starts the program with this switch and drives the window's own
// web view, so that end-to-end tests run the real page on the real backend and transport.
#include "shell/gtk_shell.hpp"

namespace kelmora::shell {

namespace {

// The session's first browsing context is the window's web view. The program has one window, so a
// request for another (a script's window.open, WebDriver's "new window") gets none.
WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (!shell->view() || g_object_get_data(G_OBJECT(session), "kelmora-view-given"))
        return nullptr;
    g_object_set_data(G_OBJECT(session), "kelmora-view-given", GINT_TO_POINTER(1));
    return shell->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->context().config->product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&on_create_web_view), self);
}

// Ending the session closes the page; closing the window ends the process.
void on_close(WebKitWebView*, gpointer self) {
    if (GtkWindow* window = static_cast<GtkShell*>(self)->window())
        gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

WebKitWebView* new_web_view(const DesktopOptions& options, WebKitWebContext* web) {
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                        "is-controlled-by-automation",
                                        options.automation ? TRUE : FALSE, nullptr));
}

void allow_automation(GtkShell& shell) {
    WebKitWebContext* web = webkit_web_view_get_context(shell.view());
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(&on_automation_started), &shell);
    g_signal_connect(shell.view(), "close", G_CALLBACK(&on_close), &shell);
    // The tests read the page's console from the program's output.
    webkit_settings_set_enable_write_console_messages_to_stdout(
        webkit_web_view_get_settings(shell.view()), TRUE);
}

}  // namespace kelmora::shell
