// list_actions as the page sees it: the program's own window, shell and backend (as `kelmora`
// runs them) on a database of 10,000 actions with 20,000 subtasks. Once the page has loaded it
// calls list_actions a number of times and reports each call's time from the page's invoke to
// its parsed answer, and the longest the window's main loop went without turning meanwhile (a
// timer asks for a turn every millisecond). Run under an X server: bench/page_list.sh.
// The page shows the help page meanwhile (it lists nothing), and the calls start once the page's
// own start has settled, so the figure is the call's alone.
// Usage: kelmora_page_list [calls]
#include <cstdio>
#include <cstdlib>
#include <string>

#include <glib.h>

#include "app.hpp"
#include "command_table.hpp"
#include "db/database.hpp"
#include "runtime.hpp"
#include "shell/gtk_shell.hpp"
#include "shell/web_assets.hpp"
#include "support/fill.hpp"
#include "util.hpp"

namespace {

struct Measure {
    kelmora::shell::GtkShell* shell = nullptr;
    int calls = 11;
    bool started = false;
    gint64 last_turn = 0;
    gint64 longest_stall = 0;  // microseconds
};

gboolean on_tick(gpointer data) {
    auto* m = static_cast<Measure*>(data);
    gint64 now = g_get_monotonic_time();
    if (m->last_turn && now - m->last_turn > m->longest_stall)
        m->longest_stall = now - m->last_turn;
    m->last_turn = now;
    return G_SOURCE_CONTINUE;
}

void on_done(GObject* view, GAsyncResult* result, gpointer data) {
    auto* m = static_cast<Measure*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (!value) {
        std::printf("script failed: %s\n", error ? error->message : "?");
        std::fflush(nullptr);
        std::_Exit(1);
    }
    gchar* text = jsc_value_to_string(value);
    std::printf("{\"page_ms\":%s,\"longest_main_loop_stall_ms\":%.1f}\n", text,
                static_cast<double>(m->longest_stall) / 1000.0);
    std::fflush(nullptr);
    gtk_main_quit();  // the loop's end removes the run's folder
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* m = static_cast<Measure*>(data);
    if (event != WEBKIT_LOAD_FINISHED || m->started)
        return;
    // The help page draws no list: the calls are measured, not the drawing of 10,000 rows.
    if (!g_str_has_suffix(webkit_web_view_get_uri(view), "/help")) {
        webkit_web_view_load_uri(view, "kelmora://localhost/help");
        return;
    }
    m->started = true;
    std::string script = kelmora::cat(R"js(
const K = window.__KELMORA__;
// The page's own start (its first lists, the help page's drawing) is let finish first.
await new Promise((resolve) => setTimeout(resolve, 3000));
const first = await K.invoke("list_actions", {filter: null});
if (first.length !== 10000) return JSON.stringify("unexpected length " + first.length);
const times = [];
for (let i = 0; i < )js",
                                      m->calls, R"js(; i++) {
  const t0 = performance.now();
  const list = await K.invoke("list_actions", {filter: null});
  times.push(performance.now() - t0);
  if (list.length !== 10000) return JSON.stringify("unexpected length " + list.length);
}
return JSON.stringify(times);
)js");
    // The stall is measured from the calls on (once the page has settled, as the script waits).
    g_timeout_add(
        3000,
        [](gpointer data) {
            g_timeout_add(1, &on_tick, data);
            return G_SOURCE_REMOVE;
        },
        m);
    webkit_web_view_call_async_javascript_function(view, script.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, &on_done, m);
}

}  // namespace

int main(int argc, char** argv) {
    Measure m;
    if (argc > 1)
        m.calls = std::atoi(argv[1]);
    gchar* home = g_dir_make_tmp("kelmora-page-list-XXXXXX", nullptr);
    g_setenv("XDG_DATA_HOME", home, TRUE);
    std::string data_dir = std::string(home) + "/com.kelmora.app";
    g_mkdir_with_parents(data_dir.c_str(), 0700);
    {
        auto conn = kelmora::db::init_db(data_dir + "/kelmora.db");
        if (!conn || !conn->execute_batch(kelmora::bench::kFill)) {
            std::fprintf(stderr, "cannot fill the database\n");
            return 1;
        }
    }

    auto runtime = kelmora::Runtime::build();
    if (!runtime)
        return 1;
    auto desktop = kelmora::shell::make_desktop_shell(
        **runtime, kelmora::shell::build_app_context(kelmora::shell::web_assets()), {});
    if (!desktop)
        return 1;
    for (auto& plugin : kelmora::builtin_plugins()) (*desktop)->plugins().add(std::move(plugin));
    auto* shell = dynamic_cast<kelmora::shell::GtkShell*>(desktop->get());
    m.shell = shell;
    // Runs in the loop's first turn, once the window and its view exist.
    kelmora::shell::post_to_main(
        [&m] { g_signal_connect(m.shell->view(), "load-changed", G_CALLBACK(&on_load), &m); });
    kelmora::AppHandle app(*desktop);
    int code = (*desktop)->run_event_loop(
        app, kelmora::shell::DesktopHooks{&kelmora::setup_app, &kelmora::run_command});
    // As the program does: the workers may still run, so no static destructors.
    std::fflush(nullptr);
    std::_Exit(code);
}
