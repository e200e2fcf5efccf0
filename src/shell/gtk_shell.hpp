#pragma once
// The GTK 3 / WebKitGTK 4.1 desktop shell (included only by the *_gtk.cpp files).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "shell/desktop.hpp"
#include "shell/gobject_ref.hpp"
#include "shell/run_folder.hpp"

namespace kelmora::shell {

// Runs `task` on the main thread: queued behind what is already queued, so calls made from one
// thread keep their order.
void post_to_main(std::function<void()> task);
bool on_main_thread();
// Runs `task` on the main thread and returns once it has run (at once on the main thread).
void run_on_main_and_wait(const std::function<void()>& task);

// The image of PNG bytes; empty when they are no usable PNG.
GObjectRef<GdkPixbuf> decode_png(std::span<const std::uint8_t> png);

// The page in the window "main", as the backend calls it back.
class GtkPageLink : public PageLink, public std::enable_shared_from_this<GtkPageLink> {
  public:
    explicit GtkPageLink(WebKitWebView* view) : view_(view) {}
    void deliver(std::uint64_t callback_id, std::string json) override;
    void deliver_made(std::uint64_t callback_id, std::function<std::string()> make) override;
    void detach() { view_ = nullptr; }  // main thread; the view is gone

  private:
    WebKitWebView* view_;  // touched on the main thread only
};

class GtkShell : public DesktopShell {
  public:
    GtkShell(Runtime& runtime, AppContext context, DesktopOptions options);
    ~GtkShell() override;
    bool claim_application_id() override;  // single_instance_gtk.cpp
    int run_event_loop(AppHandle self, DesktopHooks hooks) override;

    const AppContext& context() const { return context_; }
    const DesktopOptions& options() const { return options_; }
    WebKitWebView* view() const { return view_; }
    GtkWindow* window() const { return window_; }
    const DesktopHooks& hooks() const { return hooks_; }
    AppHandle handle() const;
    // The document now in the view; main thread.
    const std::shared_ptr<GtkPageLink>& page() const { return page_; }
    // A new document has replaced the last one in the view: whatever still holds the last one's
    // link (its event subscriptions, its channels, what waits to leave for it) reaches nothing,
    // since a callback id of the last document may name another callback in the new one.
    void renew_page();
    // The folder the web process loads the program's extension from; none when it could not be
    // written (long answers then travel as plain replies).
    const std::optional<std::filesystem::path>& page_extension_dir() const {
        return page_extension_dir_;
    }
    // Activates the tray menu entry `id` as a click would; false when there is none.
    bool select_tray_item(std::string_view id);

  protected:
    void do_emit_to_windows(std::string_view event, std::string_view payload_json) override;
    void do_emit_made_to_windows(std::string_view event, MadePayload& payload) override;
    bool do_show_and_focus_main_window() override;
    bool do_show_window(std::string_view label) override;
    bool do_focus_window(std::string_view label) override;
    std::vector<std::string> do_window_labels() const override;
    std::optional<WindowState> do_window_state(std::string_view label) const override;
    std::expected<void, std::string> do_build_tray(TrayMenu menu) override;
    void do_exit(int code) override;
    void do_file_dialog(
        FileDialog dialog,
        std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) override;
    void do_message_dialog(MessageDialog dialog, std::function<void(bool)> done) override;

  private:
    void build_window();
    void start();  // in the loop: the page, and the setup step on a worker
    // The setup step failed (a worker): the reason on standard error, then in a dialog; closing
    // it ends the process (101). Never returns: the page's commands queued behind the setup
    // step must not run.
    [[noreturn]] void fail_start(const std::string& reason);
    void show_start_failure(const std::string& reason);  // main thread
    // A later start asked this one to come forward (main thread).
    static void on_second_start(GApplication*, gpointer self);
    // A later start's "--capture" (main thread).
    static void on_capture_action(GSimpleAction*, GVariant*, gpointer self);
    // The window (or the start failure's dialog) brought forward; false when there is no page.
    bool present_for_second_start();
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_end_signal(gpointer self);
    static gboolean on_quit_key(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer self);

    AppContext context_;
    DesktopOptions options_;
    DesktopHooks hooks_;
    std::weak_ptr<Shell> self_;
    GtkWindow* window_ = nullptr;
    GObjectRef<WebKitWebContext> web_context_;  // the view's; held while the view lives
    WebKitWebView* view_ = nullptr;
    std::shared_ptr<GtkPageLink> page_;
    std::atomic<bool> window_open_{false};
    std::atomic<bool> start_failed_{false};
    GtkWindow* failure_dialog_ = nullptr;     // main thread
    GObjectRef<GtkApplication> application_;  // owns the application id on the session bus
    std::atomic<int> exit_code_{0};
    std::shared_ptr<void> tray_;           // the tray icon and its menu (tray_gtk.cpp)
    std::optional<RunFolder> run_folder_;  // the tray glyph, the page extension; none: not made
    std::optional<std::filesystem::path> page_extension_dir_;
};

// Writes the web-process extension built into the program (src/page_extension) into a folder
// "page-extension" under `run_folder` and answers that folder.
std::expected<std::filesystem::path, std::string> write_page_extension(
    const std::filesystem::path& run_folder);
// The page: the custom schemes, the IPC message handler, the navigation policy.
void install_page(GtkShell& shell, WebKitWebView* view);
// The web view's context menu as it is shown: only what a text program's menu has (copy, cut,
// paste, delete, select all, and the spelling entries where WebKit offers them); false when
// nothing is left, and no menu is shown. Nothing of WebKit's own that fetches, opens or saves.
bool keep_text_entries(WebKitContextMenu* menu);
// Whether `uri` is a page of the program's own origin (page_gtk.cpp).
bool is_our_page(const char* uri);
// Answers a request of one of the window's schemes with `body` (not cached; with `csp` as its
// Content-Security-Policy when given).
void answer_request(WebKitURISchemeRequest* request, guint status, std::string_view content_type,
                    std::string body, const std::string* csp = nullptr);
// The web context of the window's one page: WebKit's caches sized for a single document, and a
// memory limit of the page's own for its web process (page_gtk.cpp). Made before the view,
// whose web process takes the limit when it starts.
GObjectRef<WebKitWebContext> new_web_context();
// "--automation": the web view WebKitWebDriver drives (built controlled by automation) and the
// context's permission to be driven; without the switch a plain web view. On `web`.
WebKitWebView* new_web_view(const DesktopOptions& options, WebKitWebContext* web);
void allow_automation(GtkShell& shell);
// KELMORA_SELFTEST=1: drive the page once it has loaded, print the outcome, exit.
void start_selftest_if_asked(GtkShell& shell);
// The page's light or dark scheme follows the desktop's colour-scheme preference from the
// settings portal, live; where no portal answers (or it states none), GTK's own setting.
void follow_desktop_color_scheme();

}  // namespace kelmora::shell
