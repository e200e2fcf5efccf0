// KELMORA_SELFTEST=1: once the page has loaded, call commands from it, send it an event from the
// backend (the tray's quick-capture entry), pass every context-menu entry through the view's
// handler and start a download, print what the page and the shell did and exit (0 when all held).
// KELMORA_SELFTEST_HOLD=<seconds> keeps the window up that long before the exit.
// KELMORA_FIRST_FRAME=1 (for bench/first_frame.py): as soon as the page has drawn its first frame
// with content, print "first frame: <ms since navigation start>" and exit.
// KELMORA_FIRST_FRAME_TEXT=<text> (for bench/goals.sh): the same, for the first frame whose page
// holds that text (a page's first row); with KELMORA_FIRST_FRAME_WATCH_MS=<ms> the frames of
// that long after it are then watched, "longest frame gap after it: <ms>" printed, and the
// program exits.
#include <boost/json/parse.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/gtk_shell.hpp"

namespace kelmora::shell {

namespace {

constexpr const char* kCalls = R"js(
const K = window.__KELMORA__;
if (!K) return JSON.stringify({error: "no page interface"});
const out = {title: document.title, platform: K.platform, path: location.pathname};
const refused = async (cmd, args) => { try { await K.invoke(cmd, args); return "not refused"; } catch (e) { return e; } };
await K.invoke("set_setting", {key: "selftest", value: "round-trip"});
out.setting = await K.invoke("get_setting", {key: "selftest"});
out.osPlatform = await K.invoke("plugin:os|platform");
out.version = await K.invoke("plugin:app|version");
out.setTitle = await refused("plugin:window|set_title", {label: "main", value: "x"});
out.hostname = await refused("plugin:os|hostname");
out.unknown = await refused("no_such_command");
out.badArgs = await refused("get_setting", {});
window.__selftestEvent = new Promise((resolve) => {
  out.listen = K.transformCallback((e) => resolve(e), true);
});
out.eventId = await K.invoke("plugin:event|listen", {event: "open-quick-capture", target: {kind: "Any"}, handler: out.listen});
return JSON.stringify(out);
)js";

constexpr const char* kEvent = R"js(
const timeout = new Promise((resolve) => setTimeout(() => resolve("timeout"), 5000));
return JSON.stringify(await Promise.race([window.__selftestEvent, timeout]));
)js";

// Resolves after the frame that shows the first content of #root has been drawn: the page has
// rendered once, then two animation frames have passed.
constexpr const char* kFirstFrame = R"js(
await new Promise((resolve) => {
  const check = () => (document.getElementById("root")?.childElementCount ? resolve() : requestAnimationFrame(check));
  check();
});
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
return String(Math.round(performance.now()));
)js";

// The same for the first frame that shows `text` (a variable of the call): looked for at the
// start of every animation frame; the frame that finds it draws it, and the next frame starts
// once that drawing is done. (Waiting for a second frame would count whatever work the page
// takes up once its first rows are drawn, such as reading the rest.)
constexpr const char* kFirstText = R"js(
await new Promise((resolve) => {
  const check = () => requestAnimationFrame(document.body?.textContent.includes(text) ? resolve : check);
  requestAnimationFrame(check);
});
return String(Math.round(performance.now()));
)js";

// The longest time between two animation frames over the next `watchMs`: a task of the page's
// thread that long (less one frame) held the drawing.
constexpr const char* kWatchFrames = R"js(
const start = performance.now();
let last = start;
let longest = 0;
await new Promise((resolve) => {
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (now - start < watchMs) requestAnimationFrame(tick);
    else resolve();
  };
  requestAnimationFrame(tick);
});
return String(Math.round(longest));
)js";

struct Selftest {
    GtkShell* shell;
    bool started = false;
};

void finish(bool ok) {
    std::printf("selftest: %s\n", ok ? "ok" : "FAILED");
    int hold =
        std::atoi(g_getenv("KELMORA_SELFTEST_HOLD") ? g_getenv("KELMORA_SELFTEST_HOLD") : "0");
    std::fflush(nullptr);
    int code = ok ? 0 : 1;
    // Without a hold the result is the end: a timer of whole seconds would add up to a second
    // to every run (the self-test doubles as the start-up measure).
    if (hold <= 0)
        std::_Exit(code);
    g_timeout_add_seconds(
        static_cast<guint>(hold),
        [](gpointer code) -> gboolean { std::_Exit(GPOINTER_TO_INT(code)); },
        GINT_TO_POINTER(code));
}

std::string result_text(GObject* view, GAsyncResult* result) {
    GError* raw = nullptr;
    GObjectRef<JSCValue> value(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
    GErrorPtr error(raw);
    if (!value)
        return std::string("script failed: ") + (error ? error->message : "?");
    GCharPtr s(jsc_value_to_string(value.get()));
    return s ? s.get() : "";
}

void run_script(Selftest* t, const char* body, GAsyncReadyCallback done) {
    webkit_web_view_call_async_javascript_function(t->shell->view(), body, -1, nullptr, nullptr,
                                                   nullptr, nullptr, done, t);
}

bool check_calls(const boost::json::value& v) {
    auto s = [&](const char* key) -> std::string {
        const auto* f = v.as_object().if_contains(key);
        return f && f->is_string() ? std::string(f->get_string()) : std::string();
    };
    auto acl = [](const std::string& e) { return e.ends_with(" not allowed by ACL"); };
    // The page opens at the origin's root, which its router sends on to the first page.
    bool at_root = s("path") == "/" || s("path") == "/today";
    return at_root && s("title") == "Kelmora" && s("platform") == "linux" &&
           s("osPlatform") == "linux" && s("version") == KELMORA_VERSION &&
           s("setting") == "round-trip" && acl(s("setTitle")) && acl(s("hostname")) &&
           s("unknown") == "Command no_such_command not found" && !s("badArgs").empty() &&
           v.as_object().contains("eventId");
}

// Every entry WebKit can put in a context menu, in groups between separators, through the view's
// own handler: only the text program's entries stay, with a separator between groups only.
bool check_context_menu() {
    WebKitContextMenu* menu = webkit_context_menu_new();
    for (int a = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION + 1; a <= WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT;
         ++a) {
        if (a % 4 == 0)
            webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
        webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(
                                             static_cast<WebKitContextMenuAction>(a)));
    }
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    keep_text_entries(menu);
    std::string kept;
    for (GList* i = webkit_context_menu_get_items(menu); i; i = i->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
        kept += webkit_context_menu_item_is_separator(item)
                    ? std::string("-")
                    : std::to_string(webkit_context_menu_item_get_stock_action(item));
        kept += ' ';
    }
    g_object_unref(menu);
    std::printf("selftest context menu: %s\n", kept.c_str());
    // Copy, cut, paste, delete, select all; the spelling entries; paste as plain text.
    return kept == "14 15 - 16 17 18 - 21 22 23 - 24 25 - 45 ";
}

// A download the page starts is cancelled before it writes anything.
void check_download(GtkShell& shell) {
    WebKitDownload* download = webkit_web_view_download_uri(shell.view(), "kelmora://localhost/");
    g_signal_connect(download, "failed",
                     G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer) {
                         bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                          WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
                         std::printf("selftest download: %s\n", error->message);
                         finish(cancelled);
                     }),
                     nullptr);
    g_signal_connect(download, "created-destination",
                     G_CALLBACK(+[](WebKitDownload*, const char* destination, gpointer) {
                         std::printf("selftest download written to %s\n", destination);
                         finish(false);
                     }),
                     nullptr);
}

void on_event(GObject* view, GAsyncResult* result, gpointer data) {
    auto* t = static_cast<Selftest*>(data);
    std::string text = result_text(view, result);
    std::printf("selftest event: %s\n", text.c_str());
    bool ok = false;
    try {
        auto e = boost::json::parse(text);
        ok = e.is_object() && e.at("event") == "open-quick-capture" && e.at("payload").is_null();
    } catch (const std::exception&) {
    }
    if (!ok || !check_context_menu())
        return finish(false);
    check_download(*t->shell);
}

void on_calls(GObject* view, GAsyncResult* result, gpointer data) {
    auto* t = static_cast<Selftest*>(data);
    std::string text = result_text(view, result);
    std::printf("selftest calls: %s\n", text.c_str());
    bool ok = false;
    try {
        ok = check_calls(boost::json::parse(text));
    } catch (const std::exception&) {
    }
    if (!ok)
        return finish(false);
    // The tray's quick-capture entry shows the window and emits the event from the backend.
    if (!t->shell->select_tray_item("capture"))
        return finish(false);
    run_script(t, kEvent, &on_event);
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* t = static_cast<Selftest*>(data);
    if (event != WEBKIT_LOAD_FINISHED || t->started)
        return;
    t->started = true;
    run_script(t, kCalls, &on_calls);
}

void on_first_frame(GObject* view, GAsyncResult* result, gpointer) {
    std::printf("first frame: %s\n", result_text(view, result).c_str());
    std::fflush(nullptr);
    std::_Exit(0);
}

void on_frames_watched(GObject* view, GAsyncResult* result, gpointer) {
    std::printf("longest frame gap after it: %s\n", result_text(view, result).c_str());
    std::fflush(nullptr);
    std::_Exit(0);
}

void on_first_text(GObject* view, GAsyncResult* result, gpointer) {
    std::printf("first frame: %s\n", result_text(view, result).c_str());
    std::fflush(nullptr);
    int watch = std::atoi(
        g_getenv("KELMORA_FIRST_FRAME_WATCH_MS") ? g_getenv("KELMORA_FIRST_FRAME_WATCH_MS") : "0");
    if (watch <= 0)
        std::_Exit(0);
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "watchMs", "d", static_cast<double>(watch));
    webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), kWatchFrames, -1,
                                                   g_variant_dict_end(&args), nullptr, nullptr,
                                                   nullptr, &on_frames_watched, nullptr);
}

void on_first_text_commit(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* t = static_cast<Selftest*>(data);
    if (event != WEBKIT_LOAD_COMMITTED || t->started)
        return;
    t->started = true;
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "text", "s", g_getenv("KELMORA_FIRST_FRAME_TEXT"));
    webkit_web_view_call_async_javascript_function(view, kFirstText, -1, g_variant_dict_end(&args),
                                                   nullptr, nullptr, nullptr, &on_first_text, t);
}

void on_first_commit(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* t = static_cast<Selftest*>(data);
    if (event != WEBKIT_LOAD_COMMITTED || t->started)
        return;
    t->started = true;
    run_script(t, kFirstFrame, &on_first_frame);
}

}  // namespace

void start_selftest_if_asked(GtkShell& shell) {
    if (const char* text = g_getenv("KELMORA_FIRST_FRAME_TEXT"); text && *text) {
        auto* t = new Selftest{&shell, false};  // lives until the process ends
        g_signal_connect(shell.view(), "load-changed", G_CALLBACK(&on_first_text_commit), t);
        return;
    }
    if (g_getenv("KELMORA_FIRST_FRAME")) {
        auto* t = new Selftest{&shell, false};  // lives until the process ends
        g_signal_connect(shell.view(), "load-changed", G_CALLBACK(&on_first_commit), t);
        return;
    }
    if (!g_getenv("KELMORA_SELFTEST"))
        return;
    auto* t = new Selftest{&shell, false};  // lives until the process ends
    g_signal_connect(shell.view(), "load-changed", G_CALLBACK(&on_load), t);
    g_timeout_add_seconds(
        30,
        [](gpointer) -> gboolean {
            std::printf("selftest: timeout\n");
            std::fflush(nullptr);
            std::_Exit(1);
        },
        nullptr);
}

}  // namespace kelmora::shell
