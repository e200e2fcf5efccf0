// The yardstick of the start-up measure: a bare WebKitGTK window of the same size showing the
// same page (ui/dist, served from disk through a custom scheme), which, once the page has
// loaded, sends one message to a handler with reply and exits when the answer is back; with
// "--stay" it stays open instead (the yardstick of the window at rest, bench/idle.mjs); with
// "--automation" WebKitWebDriver drives it as it drives the program (bench/goals.mjs clicks the
// plain rows of bench/plain_rows/ in it), and it stays open until the session ends.
// Usage: kelmora_bare_window <page folder> [--stay | --automation]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/painting.hpp"

namespace {

std::string g_root;
bool g_stay = false;
WebKitWebView* g_view = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/" || path.find("..") != std::string::npos)
        path = "/index.html";
    gchar* body = nullptr;
    gsize size = 0;
    if (!g_file_get_contents((g_root + path).c_str(), &body, &size, nullptr)) {
        GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, e);
        g_error_free(e);
        return;
    }
    const char* type = path.ends_with(".js")     ? "text/javascript"
                       : path.ends_with(".css")  ? "text/css"
                       : path.ends_with(".html") ? "text/html"
                                                 : "application/octet-stream";
    GInputStream* stream =
        g_memory_input_stream_new_from_data(body, static_cast<gssize>(size), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), type);
    g_object_unref(stream);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "{\"ok\":true}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

void on_answered(GObject*, GAsyncResult*, gpointer) {
    std::printf("bare window: answered\n");
    std::fflush(nullptr);
    if (!g_stay)
        std::_Exit(0);
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    webkit_web_view_call_async_javascript_function(
        view, "return await window.webkit.messageHandlers.bare.postMessage('first');", -1, nullptr,
        nullptr, nullptr, nullptr, &on_answered, nullptr);
}

// The session's browsing context is the window's view; a second one is refused.
WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer) {
    if (g_object_get_data(G_OBJECT(session), "bare-view-given"))
        return nullptr;
    g_object_set_data(G_OBJECT(session), "bare-view-given", GINT_TO_POINTER(1));
    return g_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bare window");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&on_create_web_view), nullptr);
}

// Ending the session closes the page, and with it the window.
void on_close(WebKitWebView*, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 3 ? argv[2] : "";
    const bool automation = mode == "--automation";
    if (argc < 2 || argc > 3 || (argc == 3 && mode != "--stay" && !automation)) {
        std::fprintf(stderr, "usage: %s <page folder> [--stay | --automation]\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    g_stay = argc == 3;
    const auto painting = kelmora::shell::choose_painting();
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    WebKitWebView* view =
        automation ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                                  "is-controlled-by-automation", TRUE, nullptr))
                   : WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_view = view;
    if (automation) {
        webkit_web_context_set_automation_allowed(webkit_web_view_get_context(view), TRUE);
        g_signal_connect(webkit_web_view_get_context(view), "automation-started",
                         G_CALLBACK(&on_automation_started), nullptr);
        g_signal_connect(view, "close", G_CALLBACK(&on_close), window);
    }
    if (painting == kelmora::shell::Painting::cpu)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_web_context_register_uri_scheme(webkit_web_view_get_context(view), "bare", &serve,
                                           nullptr, nullptr);
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(&on_message),
                     nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare",
                                                                           nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(&on_load), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(view, "bare://localhost/");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    return 0;
}
