// The desktop shell: one GTK window "main" holding the web view of the page.
#include "shell/gtk_shell.hpp"

#include "log.hpp"
#include "runtime.hpp"
#include "shell/page_events.hpp"
#include "shell/page_outbox.hpp"
#include "shell/window_size.hpp"
#include "util.hpp"
#include "base/files.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib-unix.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

namespace kelmora::shell {

namespace {

gboolean run_task(gpointer data) {
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    (*task)();
    return G_SOURCE_REMOVE;
}

// WebKit keeps the page's storage in the data folder, which the start makes private, and its
// caches in a folder of the program's name under the user's cache folder: that one is made the
// user's alone before the view's processes write into it (what an earlier version left there
// readable by all included).
void keep_web_storage_private() {
    const char* name = g_get_prgname();
    if (!name)
        return;
    std::filesystem::path caches = std::filesystem::path(g_get_user_cache_dir()) / name;
    std::error_code ec;
    std::filesystem::create_directories(caches, ec);
    if (ec)
        return log::error("kelmora::shell", cat("Could not make the cache folder ", caches.string(),
                                                ": ", ec.message()));
    if (auto ok = restrict_to_owner(caches); !ok)
        log::error("kelmora::shell", cat("Could not make the cache folder private: ", ok.error()));
}

}  // namespace

GObjectRef<GdkPixbuf> decode_png(std::span<const std::uint8_t> png) {
    if (png.empty())
        return {};
    GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader)
        return {};
    if (gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr))
        return GObjectRef<GdkPixbuf>::share(gdk_pixbuf_loader_get_pixbuf(loader.get()));
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return {};
}

void post_to_main(std::function<void()> task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, &run_task, new std::function<void()>(std::move(task)),
                    nullptr);
}

bool on_main_thread() {
    return g_main_context_is_owner(g_main_context_default());
}

void run_on_main_and_wait(const std::function<void()>& task) {
    if (on_main_thread())
        return task();
    // The promise is shared with the main thread's side: it may still be inside set_value when
    // this side has woken and returned.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    post_to_main([&task, done] {
        task();
        done->set_value();
    });
    finished.wait();
}

void GtkPageLink::deliver(std::uint64_t callback_id, std::string json) {
    deliver_made(callback_id, [json = std::move(json)]() mutable { return std::move(json); });
}

void GtkPageLink::deliver_made(std::uint64_t callback_id, std::function<std::string()> make) {
    // Made here, as it leaves, after whatever waited before it in the window's queue.
    auto send = [this_link = shared_from_this(), callback_id, make = std::move(make)] {
        std::string json = make();
        if (!this_link->view_)
            return;
        GVariantBuilder args;
        g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&args, "{sv}", "id",
                              g_variant_new_double(static_cast<double>(callback_id)));
        g_variant_builder_add(&args, "{sv}", "json", g_variant_new_string(json.c_str()));
        webkit_web_view_call_async_javascript_function(
            this_link->view_, "window.__KELMORA__.__deliver(id, json);", -1,
            g_variant_builder_end(&args), nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    // Behind the replies sent before it (page_outbox.hpp).
    post_to_main([send = std::move(send)]() mutable { page_outbox().send(std::move(send)); });
}

GtkShell::GtkShell(Runtime& runtime, AppContext context, DesktopOptions options)
    : DesktopShell(runtime), context_(std::move(context)), options_(options) {}

GtkShell::~GtkShell() = default;

AppHandle GtkShell::handle() const {
    auto shell = self_.lock();
    return shell ? AppHandle(std::move(shell)) : AppHandle();
}

void GtkShell::build_window() {
    const WindowConfig& cfg = context_.config->window;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, cfg.title.c_str());
    // The primary monitor's work area (the screen less its panels), where one is known.
    WindowSize area{0, 0};
    if (GdkDisplay* display = gdk_display_get_default()) {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor)
            monitor = gdk_display_get_monitor(display, 0);
        if (monitor) {
            GdkRectangle work{};
            gdk_monitor_get_workarea(monitor, &work);
            area = {work.width, work.height};
        }
    }
    const WindowSize size =
        fit_to_work_area({cfg.width, cfg.height}, area, {cfg.min_width, cfg.min_height});
    gtk_window_set_default_size(window_, size.width, size.height);
    GdkGeometry hints{};
    hints.min_width = cfg.min_width;
    hints.min_height = cfg.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (cfg.center)
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    // Every size, so that a dock or a window switcher draws a sharp one.
    std::vector<GObjectRef<GdkPixbuf>> icons;
    GList* icon_list = nullptr;
    for (auto png : context_.window_icon_pngs)
        if (auto& icon = icons.emplace_back(decode_png(png)))
            icon_list = g_list_append(icon_list, icon.get());
    gtk_window_set_icon_list(window_, icon_list);
    g_list_free(icon_list);
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkShell::on_destroy), this);
    // Ctrl+Q quits as the tray's "Quit" does. The window takes its accelerators before the page
    // sees the key, and Ctrl+Q means nothing in the page's fields.
    GtkAccelGroup* keys = gtk_accel_group_new();
    gtk_accel_group_connect(keys, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags{},
                            g_cclosure_new(G_CALLBACK(&GtkShell::on_quit_key), this, nullptr));
    gtk_window_add_accel_group(window_, keys);
    g_object_unref(keys);

    if (auto folder = RunFolder::make(g_get_user_runtime_dir()))
        run_folder_.emplace(std::move(*folder));
    else
        log::error("kelmora::shell", folder.error());
    // Written before the view starts its web process, which loads it.
    if (run_folder_) {
        if (auto dir = write_page_extension(run_folder_->path()))
            page_extension_dir_ = std::move(*dir);
        else
            log::error("kelmora::shell", dir.error());
    }
    keep_web_storage_private();
    web_context_ = new_web_context();
    view_ = new_web_view(options_, web_context_.get());
    page_ = std::make_shared<GtkPageLink>(view_);
    install_page(*this, view_);
    if (options_.automation)
        allow_automation(*this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(GTK_WIDGET(window_));
    window_open_ = true;
}

void GtkShell::renew_page() {
    if (!page_)
        return;
    auto gone = std::exchange(page_, std::make_shared<GtkPageLink>(view_));
    gone->detach();
    page_events().forget(*gone);
}

gboolean GtkShell::on_quit_key(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer self) {
    static_cast<GtkShell*>(self)->exit(0);
    return TRUE;
}

// Closing the window ends the process: nothing keeps it alive without one.
void GtkShell::on_destroy(GtkWidget*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    shell->window_open_ = false;
    if (shell->page_)
        shell->page_->detach();
    shell->view_ = nullptr;
    shell->window_ = nullptr;
    gtk_main_quit();
}

void GtkShell::start() {
    // The page is asked for first, and the setup step (the database, which may need a long
    // migration) runs on a worker, so the web process starts and the page shows meanwhile. The
    // page's commands are queued behind the setup step and then taken in the order they came
    // (page_gtk.cpp).
    start_selftest_if_asked(*this);
    // The configured "index.html" is the document the origin's root serves; the page is opened at
    // the root so that its router sees "/" (and sends it on to the first page), not "/index.html",
    // which no route matches.
    std::string page = context_.config->window.url;
    if (page == "index.html" || page.ends_with("/index.html"))
        page.resize(page.size() - std::string_view("index.html").size());
    std::string url = std::string(kPageOrigin) + "/" + page;
    webkit_web_view_load_uri(view_, url.c_str());
    runtime().post_in_order([this] {
        if (auto ok = hooks_.setup(handle()); !ok)
            fail_start(ok.error());
    });
    // The page opens quick capture once it listens for it.
    if (options_.capture && hooks_.quick_capture)
        hooks_.quick_capture(handle());
}

void GtkShell::fail_start(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::fflush(nullptr);
    start_failed_ = true;
    post_to_main([this, reason] { show_start_failure(reason); });
    for (;;) ::pause();
}

// Started from the application menu there is no terminal to read the reason in.
void GtkShell::show_start_failure(const std::string& reason) {
    // The page cannot work without its data.
    if (window_)
        gtk_widget_hide(GTK_WIDGET(window_));
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                               "%s could not start", context_.config->product_name.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), context_.config->product_name.c_str());
    if (window_) {
        GList* icons = gtk_window_get_icon_list(window_);
        gtk_window_set_icon_list(GTK_WINDOW(dialog), icons);
        g_list_free(icons);
    }
    // Closing it in any way (the button, Escape, the window's close) ends the process.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint, gpointer) {
                         std::fflush(nullptr);
                         std::_Exit(101);
                     }),
                     nullptr);
    failure_dialog_ = GTK_WINDOW(dialog);
    gtk_window_present(failure_dialog_);
}

// A logout's SIGTERM, a hang-up or Ctrl+C in a terminal ends the program as closing its window
// does, so the end of the run (the plugins' end-of-run work, this run's folder removed) still
// happens.
gboolean GtkShell::on_end_signal(gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->start_failed_) {
        std::fflush(nullptr);
        std::_Exit(101);
    }
    if (shell->window_)
        gtk_widget_destroy(GTK_WIDGET(shell->window_));  // on_destroy ends the loop
    else
        gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

int GtkShell::run_event_loop(AppHandle self, DesktopHooks hooks) {
    self_ = self.weak();
    hooks_ = std::move(hooks);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, &GtkShell::on_end_signal, this);
    // Asked for before the window exists, so the page mostly draws in the right scheme at once.
    follow_desktop_color_scheme();
    build_window();
    // The page and the setup step start once the loop turns.
    post_to_main([this] { start(); });
    gtk_main();
    run_folder_.reset();  // the process ends without running destructors
    return exit_code_;
}

void GtkShell::do_emit_to_windows(std::string_view, std::string_view) {
    // The page's listeners are reached through its subscriptions (Shell::emit).
}

void GtkShell::do_emit_made_to_windows(std::string_view, MadePayload&) {}

bool GtkShell::do_show_window(std::string_view label) {
    if (label != context_.config->window.label || !window_open_)
        return false;
    post_to_main([this] {
        if (!window_)
            return;
        gtk_widget_show(GTK_WIDGET(window_));
        gtk_window_deiconify(window_);
    });
    return true;
}

bool GtkShell::do_focus_window(std::string_view label) {
    if (label != context_.config->window.label || !window_open_)
        return false;
    post_to_main([this] {
        if (window_)
            gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
    });
    return true;
}

bool GtkShell::do_show_and_focus_main_window() {
    const auto& label = context_.config->window.label;
    return do_show_window(label) && do_focus_window(label);
}

std::vector<std::string> GtkShell::do_window_labels() const {
    if (!window_open_)
        return {};
    return {context_.config->window.label};
}

std::optional<WindowState> GtkShell::do_window_state(std::string_view label) const {
    if (label != context_.config->window.label || !window_ || !on_main_thread())
        return std::nullopt;
    WindowState s;
    s.label = std::string(label);
    s.title = gtk_window_get_title(window_) ? gtk_window_get_title(window_) : "";
    s.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
    s.focused = gtk_window_is_active(window_);
    s.resizable = gtk_window_get_resizable(window_);
    s.decorated = gtk_window_get_decorated(window_);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    s.scale_factor = scale;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_))) {
        GdkWindowState st = gdk_window_get_state(gdk);
        s.maximized = st & GDK_WINDOW_STATE_MAXIMIZED;
        s.minimized = st & GDK_WINDOW_STATE_ICONIFIED;
        s.fullscreen = st & GDK_WINDOW_STATE_FULLSCREEN;
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk, &frame);
        s.x = frame.x * scale;
        s.y = frame.y * scale;
        s.width = frame.width * scale;
        s.height = frame.height * scale;
    }
    int w = 0, h = 0;
    gtk_window_get_size(window_, &w, &h);
    s.inner_width = w * scale;
    s.inner_height = h * scale;
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    s.theme = dark ? "dark" : "light";
    return s;
}

void GtkShell::do_exit(int code) {
    exit_code_ = code;
    post_to_main([] { gtk_main_quit(); });
}

namespace {

// The display GTK was asked to open, as the user set it.
std::string display_name() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return "(unset)";
}

}  // namespace

std::expected<std::shared_ptr<DesktopShell>, DesktopShellError> make_desktop_shell(
    Runtime& runtime, AppContext context, DesktopOptions options) {
    // The desktop knows the program by its identifier: the window's class (X11) and application
    // id (Wayland) name the desktop entry "com.kelmora.app.desktop", so the running window groups
    // with its launcher and shows its icon.
    const AppConfig& config = *context.config;
    g_set_prgname(config.identifier.c_str());
    g_set_application_name(config.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(
            DesktopShellError{true, cat("kelmora: cannot open display '", display_name(), "'")});
    // After the initialisation, which would set the class to the capitalised program name.
    gdk_set_program_class(config.identifier.c_str());
    return std::make_shared<GtkShell>(runtime, std::move(context), options);
}

}  // namespace kelmora::shell
