// The yardstick of the start-up measure: a bare WebKitGTK window of the same size showing the
// same page (ui/dist, served from disk through a custom scheme), which, once the page has
// loaded, sends one message to a handler with reply and exits when the answer is back; with
// "--stay" it stays open instead (the yardstick of the window at rest, bench/idle.mjs); with
// "--automation" WebKitWebDriver drives it as it drives the program (bench/goals.mjs clicks the
// plain rows of bench/plain_rows/ in it), and it stays open until the session ends.
// With "--stream" it is the yardstick of a streamed report (bench/stream.mjs): a page of its own
// gets the text of <text file> in pieces of <characters> every <ms> milliseconds, each one a
// call into the web process as the program's events are, while a click every 1.5 s lands on a
// button that shows a popover; it prints the page's frames and the clicks' times as one JSON
// line after "bare stream: " and exits.
// Usage: kelmora_bare_window <page folder> [--stay | --automation]
//        kelmora_bare_window --stream <text file> <characters> <ms>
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

// The stream's page: the text grows in a card inside a scroller as tall as the window, as the
// program's report does; frames are counted as bench/responsive.mjs counts them.
constexpr std::string_view kStreamPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; font: 14px/1.6 sans-serif; background: #fafaf9; }
main { position: absolute; inset: 0; overflow-y: auto; }
button { position: fixed; top: 12px; right: 24px; width: 96px; height: 32px; }
#pop { position: fixed; top: 50px; right: 24px; padding: 12px; background: white; border: 1px solid #ccc; }
article { margin: 64px auto; max-width: 768px; background: white; border: 1px solid #e7e5e4;
  border-radius: 12px; padding: 20px 24px; white-space: pre-wrap; }
</style></head><body>
<main><article aria-label="stream"></article></main>
<button>说明</button><div id="pop" hidden>说明</div>
<script>
const art = document.querySelector("article");
const pop = document.getElementById("pop");
const p = { frames: [], clicks: [] };
window.__chunk = (text) => art.append(text);
window.__end = () => {
  const end = performance.now();
  const wait = () => performance.now() - end < 1500 ? requestAnimationFrame(wait)
    : window.webkit.messageHandlers.bare.postMessage(JSON.stringify(p));
  requestAnimationFrame(wait);
};
const tick = (t) => { p.frames.push([performance.now(), art.textContent.length]); requestAnimationFrame(tick); };
requestAnimationFrame(tick);
document.querySelector("button").addEventListener("click", () => {
  const clicked = performance.now();
  pop.hidden = false;
  requestAnimationFrame(() => {
    p.clicks.push(performance.now() - clicked);
    setTimeout(() => (pop.hidden = true), 100);
  });
});
</script></body></html>)html";

struct Stream {
    WebKitWebView* view = nullptr;
    std::string text;
    std::size_t at = 0;  // bytes sent
    std::size_t characters = 0;
    guint pace_ms = 0;
} g_stream;

// The next `n` characters (code points) of `text` from byte `at`.
std::size_t piece_end(const std::string& text, std::size_t at, std::size_t n) {
    while (at < text.size() && n > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        --n;
    }
    return at;
}

void call(const char* script, GVariant* args) {
    webkit_web_view_call_async_javascript_function(g_stream.view, script, -1, args, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

gboolean send_piece(gpointer) {
    if (g_stream.at >= g_stream.text.size()) {
        call("window.__end();", nullptr);
        return G_SOURCE_REMOVE;
    }
    std::size_t end = piece_end(g_stream.text, g_stream.at, g_stream.characters);
    std::string piece = g_stream.text.substr(g_stream.at, end - g_stream.at);
    g_stream.at = end;
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "text", g_variant_new_string(piece.c_str()));
    call("window.__chunk(text);", g_variant_builder_end(&args));
    return G_SOURCE_CONTINUE;
}

// A click on the page's button (its middle, 72 px from the right edge and 28 from the top),
// handed to GTK as the X server's events would be.
void press(GdkEventType type, GdkWindow* window, double x, double y) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

gboolean click(gpointer) {
    if (g_stream.at >= g_stream.text.size())
        return G_SOURCE_REMOVE;
    GtkWidget* widget = GTK_WIDGET(g_stream.view);
    GdkWindow* window = gtk_widget_get_window(widget);
    const double x = gtk_widget_get_allocated_width(widget) - 72, y = 28;
    press(GDK_BUTTON_PRESS, window, x, y);
    press(GDK_BUTTON_RELEASE, window, x, y);
    return G_SOURCE_CONTINUE;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (g_stream.view) {
        GInputStream* page = g_memory_input_stream_new_from_data(
            kStreamPage.data(), static_cast<gssize>(kStreamPage.size()), nullptr);
        webkit_uri_scheme_request_finish(request, page, static_cast<gint64>(kStreamPage.size()),
                                         "text/html");
        g_object_unref(page);
        return;
    }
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
    if (g_stream.view) {
        gchar* figures = jsc_value_to_string(message);
        std::printf("bare stream: %s\n", figures);
        std::fflush(nullptr);
        std::_Exit(0);
    }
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
    if (g_stream.view) {
        g_timeout_add(g_stream.pace_ms, &send_piece, nullptr);
        g_timeout_add(1500, &click, nullptr);
        return;
    }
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
    const bool stream = argc == 5 && std::string_view(argv[1]) == "--stream";
    const std::string_view mode = argc == 3 ? argv[2] : "";
    const bool automation = mode == "--automation";
    if (!stream && (argc < 2 || argc > 3 || (argc == 3 && mode != "--stay" && !automation))) {
        std::fprintf(stderr,
                     "usage: %s <page folder> [--stay | --automation]\n"
                     "       %s --stream <text file> <characters> <ms>\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (stream) {
        gchar* text = nullptr;
        if (!g_file_get_contents(argv[2], &text, nullptr, nullptr)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 2;
        }
        g_stream.text = text;
        g_free(text);
        g_stream.characters = std::strtoul(argv[3], nullptr, 10);
        g_stream.pace_ms = static_cast<guint>(std::strtoul(argv[4], nullptr, 10));
        if (g_stream.characters == 0) {
            std::fprintf(stderr, "a piece has at least one character\n");
            return 2;
        }
    } else {
        g_root = argv[1];
        g_stay = argc == 3;
    }
    const auto painting = kelmora::shell::choose_painting();
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    WebKitWebView* view =
        automation ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                                  "is-controlled-by-automation", TRUE, nullptr))
                   : WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_view = view;
    if (stream)
        g_stream.view = view;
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
