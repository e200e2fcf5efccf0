// list_actions as the page sees it: the program's own window, shell and backend (as `kelmora`
// runs them) on a database of 10,000 actions with 20,000 subtasks. Once the page has loaded it
// calls list_actions a number of times and reports each call's time from the page's invoke to
// its parsed answer, and the longest the window's main loop went without turning meanwhile (a
// timer asks for a turn every millisecond). Run under an X server: bench/page_list.sh.
// The page shows the help page meanwhile (it lists nothing), and the calls start once the page's
// own start has settled, so the figure is the call's alone.
// With "upload" it instead sends images from the page as the notes and progress images go (a
// Uint8Array of the file's bytes, which the window's transport posts ahead of the call's text):
// one of 20 MB and ten of 2 MB, each one's time from invoke to answer; the longest the window's
// main loop and the page's own thread stood still meanwhile, and the peak of the program's
// resident memory above what it was before.
// ("upload-list" sends each as a plain list of numbers, which goes as JSON text.)
// Usage: kelmora_page_list [calls] [top-level actions] [upload | upload-list]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <glib.h>

#include "app.hpp"
#include "command_table.hpp"
#include "db/database.hpp"
#include "runtime.hpp"
#include "shell/gtk_shell.hpp"
#include "shell/web_assets.hpp"
#include "support/fill.hpp"
#include "support/proc_status.hpp"
#include "util.hpp"

namespace {

using kelmora::bench::status_kib;


struct Measure {
    kelmora::shell::GtkShell* shell = nullptr;
    int calls = 11;
    int actions = 10000;
    bool upload = false;
    bool as_list = false;  // the bytes as a list of numbers, as the page sent them before
    long base_kib = 0;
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
    std::printf("{\"page_ms\":%s,\"longest_main_loop_stall_ms\":%.1f,\"peak_above_start_mb\":%.1f}\n",
                text, static_cast<double>(m->longest_stall) / 1000.0,
                (status_kib("VmHWM:") - m->base_kib) / 1024.0);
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
    std::string script = m->upload ? kelmora::cat("const asList = ", m->as_list ? "true" : "false", ";", R"js(
const K = window.__KELMORA__;
await new Promise((resolve) => setTimeout(resolve, 3000));
const action = await K.invoke("create_action", {input: {title: "photos"}});
const entry = await K.invoke("create_progress", {actionId: action.id, input: {content: "c"}});
const image = (size, seed) => {
  const bytes = new Uint8Array(size);
  let x = seed;
  for (let i = 0; i < size; i++) { x = (Math.imul(x, 1103515245) + 12345) >>> 0; bytes[i] = x >>> 24; }
  return bytes;
};
const big = image(20e6, 1);
const warm = image(20e6, 99);
const small = Array.from({length: 10}, (_, i) => image(2e6, 2 + i));
// The page's thread: the longest time between two turns of a 10 ms timer while the uploads run.
let last = performance.now(), longest = 0;
const timer = setInterval(() => { const now = performance.now(); longest = Math.max(longest, now - last); last = now; }, 10);
const upload = async (bytes) => {
  const t0 = performance.now();
  const imageData = asList ? Array.from(bytes) : bytes;
  await K.invoke("upload_progress_image", {progressId: entry.id, imageData, originalName: "p.jpg"});
  return performance.now() - t0;
};
// The first call's code warms up, and the memory of each size (kelmora_data_goals says why).
await upload(small[0]);
await upload(warm);
longest = 0;
const big_ms = await upload(big);
let ten_ms = 0;
for (const s of small) ten_ms += await upload(s);
await new Promise((resolve) => setTimeout(resolve, 100));
clearInterval(timer);
const big_page_stall = longest;
return JSON.stringify({big_ms, ten_ms, page_longest_stall_ms: big_page_stall});
)js")
                                 : kelmora::cat(R"js(
const K = window.__KELMORA__;
// The page's own start (its first lists, the help page's drawing) is let finish first.
await new Promise((resolve) => setTimeout(resolve, 3000));
const first = await K.invoke("list_actions", {filter: null});
if (first.length !== )js", m->actions, R"js() return JSON.stringify("unexpected length " + first.length);
const times = [];
for (let i = 0; i < )js",
                                      m->calls, R"js(; i++) {
  const t0 = performance.now();
  const list = await K.invoke("list_actions", {filter: null});
  times.push(performance.now() - t0);
  if (list.length !== )js", m->actions, R"js() return JSON.stringify("unexpected length " + list.length);
}
return JSON.stringify(times);
)js");
    // The stall is measured from the calls on (once the page has settled, as the script waits).
    g_timeout_add(
        3000,
        [](gpointer data) {
            auto* m = static_cast<Measure*>(data);
            std::ofstream("/proc/self/clear_refs") << "5";  // the peak counts from here
            m->base_kib = status_kib("VmRSS:");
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
    if (argc > 2)
        m.actions = std::atoi(argv[2]);
    m.upload = argc > 3 && std::string(argv[3]).starts_with("upload");
    m.as_list = argc > 3 && std::string(argv[3]) == "upload-list";
    gchar* home = g_dir_make_tmp("kelmora-page-list-XXXXXX", nullptr);
    g_setenv("XDG_DATA_HOME", home, TRUE);
    std::string data_dir = std::string(home) + "/com.kelmora.app";
    g_mkdir_with_parents(data_dir.c_str(), 0700);
    {
        auto conn = kelmora::db::init_db(data_dir + "/kelmora.db");
        std::string fill =
            m.actions == 10000 ? kelmora::bench::kFill : kelmora::bench::list_fill(m.actions);
        if (!conn || !conn->execute_batch(fill)) {
            std::fprintf(stderr, "cannot fill the database\n");
            return 1;
        }
    }

    // Painted as the program paints, chosen before any thread exists.
    kelmora::shell::DesktopOptions options{.painting = kelmora::shell::choose_painting()};
    auto runtime = kelmora::Runtime::build();
    if (!runtime)
        return 1;
    auto desktop = kelmora::shell::make_desktop_shell(
        **runtime, kelmora::shell::build_app_context(kelmora::shell::web_assets()), options);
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
