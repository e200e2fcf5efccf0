// The page in the web view: our two schemes, calls from the page, and the navigation policy.
#include <libsoup/soup.h>

#include <stdexcept>
#include <vector>

#include "json/parse.hpp"
#include "json/writer.hpp"
#include "log.hpp"
#include "runtime.hpp"
#include "shell/asset_scope.hpp"
#include "shell/gtk_shell.hpp"
#include "shell/ipc_script.hpp"
#include "shell/long_answer.hpp"
#include "shell/page_message.hpp"
#include "shell/page_outbox.hpp"
#include "shell/page_staging.hpp"
#include "util.hpp"

namespace kelmora::shell {

bool is_our_page(const char* uri) {
    return uri && std::string_view(uri).starts_with(cat(kPageOrigin, "/"));
}

namespace {

// Answers with `stream`, `length` bytes long (-1: unknown).
void finish_stream(WebKitURISchemeRequest* request, guint status, std::string_view content_type,
                   GInputStream* stream, gint64 length, const std::string* csp) {
    GObjectRef<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, length));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (csp)
        soup_message_headers_append(headers, "Content-Security-Policy", csp->c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void answer_request(WebKitURISchemeRequest* request, guint status, std::string_view content_type,
                    std::string body, const std::string* csp) {
    // The bytes own the text, so it is not copied again.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        owned);
    GObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    finish_stream(request, status, content_type, stream.get(),
                  static_cast<gint64>(g_bytes_get_size(bytes)), csp);
    g_bytes_unref(bytes);
}

namespace {

// kelmora://localhost/<path>: the embedded page.
void serve_page(WebKitURISchemeRequest* request, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string_view staged = path ? path : "";
    if (staged.starts_with(cat(kStagedBytesPath, "/")))
        return stage_bytes(request, shell, staged.substr(kStagedBytesPath.size() + 1));
    auto asset = serve_asset(path && *path ? path : "/");
    answer_request(request, 200, asset.content_type, std::move(asset.body),
                   asset.is_document ? &shell->context().csp : nullptr);
}

// asset://localhost/<percent-encoded absolute path>: files under the data directory only.
void serve_local_file(WebKitURISchemeRequest* request, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    std::string prefix = cat(kAssetScheme, "://localhost/");
    auto data_dir = shell->app_data_dir();
    if (!uri.starts_with(prefix) || !data_dir)
        return answer_request(request, 403, "text/plain", "refused", nullptr);
    uri.remove_prefix(prefix.size());
    uri = uri.substr(0, uri.find_first_of("?#"));
    auto file = resolve_asset_path(*data_dir, uri);
    if (!file)
        return answer_request(request, 403, "text/plain", file.error(), nullptr);
    // Streamed from the file as the view reads it: a large file never sits in memory whole.
    GObjectRef<GFile> gfile(g_file_new_for_path(file->c_str()));
    GObjectRef<GFileInputStream> in(g_file_read(gfile.get(), nullptr, nullptr));
    if (!in)
        return answer_request(request, 404, "text/plain", "unreadable", nullptr);
    GObjectRef<GFileInfo> info(
        g_file_input_stream_query_info(in.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr));
    gint64 length = info ? g_file_info_get_size(info.get()) : -1;
    finish_stream(request, 200, asset_content_type(*file), G_INPUT_STREAM(in.get()), length,
                  nullptr);
}

struct PendingReply {
    WebKitScriptMessageReply* reply;
    GObjectRef<JSCContext> context;
    GtkShell* shell;
};

// The reply to the page's message, the envelope's text; main thread.
void reply_with_text(const std::shared_ptr<PendingReply>& pending, std::string text) {
    GObjectRef<JSCValue> value(jsc_value_new_string(pending->context.get(), text.c_str()));
    // The page's string holds its own copy: the buffer serves the next long answer.
    json::recycle_answer_buffer(std::move(text));
    webkit_script_message_reply_return_value(pending->reply, value.get());
}

// Runs on the thread that answered. The envelope is written around the answer in its own buffer
// (answers leave room for it), so a long answer is not copied again; a long one is written into
// its memory file here, off the main thread, and the reply then only names it.
void answer_page(const std::shared_ptr<PendingReply>& pending, ipc::Answer answer) {
    std::string text = std::move(answer.json);
    text.insert(0, answer.ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"value\":");
    text += '}';
    std::shared_ptr<AnswerFile> file;  // shared: a main-thread task is copyable
    if (text.size() >= kLongAnswerBytes && pending->shell->page_extension_dir())
        if (auto written = write_answer_file(text))
            file = std::make_shared<AnswerFile>(std::move(*written));
    auto send = [pending, text = std::move(text), file]() mutable {
        PageOutbox& outbox = page_outbox();
        if (!file) {
            auto reply = [pending, text = std::move(text)]() mutable {
                reply_with_text(pending, std::move(text));
            };
            return outbox.send(std::move(reply));
        }
        auto place = outbox.hold();
        send_answer_file(
            pending->shell->view(), std::move(*file),
            [pending, text = std::move(text), place](std::uint64_t id, bool taken) mutable {
                if (taken) {
                    json::recycle_answer_buffer(std::move(text));
                    text = cat("{\"longAnswer\":", id, "}");
                }
                auto reply = [pending, text = std::move(text)]() mutable {
                    reply_with_text(pending, std::move(text));
                };
                page_outbox().fill(place, std::move(reply));
            });
    };
    if (on_main_thread())
        send();
    else
        post_to_main(std::move(send));
}

// A message this long (an image's bytes) is parsed on the ordered queue instead of the main
// thread, where it would hold up the window for as long as the parse takes.
constexpr std::size_t kParseOffMainBytes = std::size_t{1} << 20;

// Parses the page's message into the call, or answers why it cannot be one.
bool read_message(std::string_view text, ipc::Call& call) {
    auto read = read_page_message(text, staged_bytes(), call);
    if (!read)
        call.responder.reject(cat("malformed call from the page: ", read.error()));
    return read.has_value();
}

// Plugins answer on the main thread, where the window is. Commands are the database's and the
// disk's work: they run on a worker, one at a time in the order the page sent them and after the
// setup step (queued first), so the window stays live while they work.
void route_call(GtkShell* shell, ipc::Call&& call, const CallOrigin& origin, bool on_queue) {
    if (is_plugin_key(call.name)) {
        if (!on_queue)
            return answer_plugin_call(call, origin);
        auto answer = [call = std::make_shared<ipc::Call>(std::move(call)), origin] {
            answer_plugin_call(*call, origin);
        };
        return post_to_main(std::move(answer));
    }
    if (on_queue)
        return shell->hooks().run_command(std::move(call));
    shell->runtime().post_in_order([shell, call = std::make_shared<ipc::Call>(std::move(call))] {
        shell->hooks().run_command(std::move(*call));
    });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    auto pending = std::shared_ptr<PendingReply>(
        new PendingReply{webkit_script_message_reply_ref(reply),
                         GObjectRef<JSCContext>::share(jsc_value_get_context(message)), shell},
        [](PendingReply* p) {
            // WebKit's and JSC's objects are the main thread's alone, and the last holder of
            // a reply may be a worker (its copy of the responder outliving the answer sent).
            auto release = [p] {
                webkit_script_message_reply_unref(p->reply);
                delete p;
            };
            if (on_main_thread())
                release();
            else
                post_to_main(release);
        });
    ipc::Responder responder(
        [pending](ipc::Answer answer) { answer_page(pending, std::move(answer)); });

    // Only our own page in the window "main" may call.
    if (!shell->view() || !is_our_page(webkit_web_view_get_uri(shell->view()))) {
        responder.reject("calls are accepted only from the program's own page");
        return TRUE;
    }
    ipc::Call call{{}, boost::json::value(boost::json::object()), shell->handle(), responder};
    CallOrigin origin{shell->context().config->window.label, true, shell->page()};
    // The text is the message's one copy on this side; it is read where it is parsed.
    std::shared_ptr<gchar> text(
        jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr, &g_free);
    std::string_view view = text ? std::string_view(text.get()) : std::string_view();
    if (view.size() < kParseOffMainBytes) {
        if (read_message(view, call))
            route_call(shell, std::move(call), origin, false);
        return TRUE;
    }
    shell->runtime().post_in_order(
        [shell, text, view, origin, call = std::make_shared<ipc::Call>(std::move(call))] {
            if (read_message(view, *call))
                route_call(shell, std::move(*call), origin, true);
        });
    return TRUE;
}

// The page never leaves our origin: links elsewhere, dropped files and new windows are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_our_page(uri)) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

bool is_text_entry(WebKitContextMenuAction action) {
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
            return true;
        default:
            return false;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult*, gpointer) {
    return keep_text_entries(menu) ? FALSE : TRUE;
}

// The web view fetches nothing by itself: a download that starts anyway (a link's "download"
// attribute, a response the view cannot show) is cancelled before it writes anything.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    log::info("kelmora::shell", cat("A download the page started was cancelled: ", uri ? uri : ""));
    webkit_download_cancel(download);
}

// The page extension refuses posts from every frame but the page's own top frame, and says so.
gboolean on_page_extension_message(WebKitWebView*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), "kelmora-frame-refused") != 0)
        return FALSE;
    GVariant* params = webkit_user_message_get_parameters(message);
    const char* uri = params && g_variant_is_of_type(params, G_VARIANT_TYPE_STRING)
                          ? g_variant_get_string(params, nullptr)
                          : "";
    log::error("kelmora::shell",
               cat("A call from a frame that is not the program's own page was refused: ", uri));
    return TRUE;
}

}  // namespace

bool keep_text_entries(WebKitContextMenu* menu) {
    // Taken out from the end, so that the positions still to visit stay where they are.
    GList* items = webkit_context_menu_get_items(menu);
    std::vector<WebKitContextMenuItem*> all;
    for (GList* i = items; i; i = i->next) all.push_back(WEBKIT_CONTEXT_MENU_ITEM(i->data));
    bool kept_after = false;  // an entry is kept below the one looked at
    bool separated = true;    // the entry below is a separator (or there is none)
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        WebKitContextMenuItem* item = *it;
        bool separator = webkit_context_menu_item_is_separator(item);
        bool keep = separator ? kept_after && !separated
                              : !webkit_context_menu_item_get_submenu(item) &&
                                    is_text_entry(webkit_context_menu_item_get_stock_action(item));
        if (!keep) {
            webkit_context_menu_remove(menu, item);
            continue;
        }
        kept_after = true;
        separated = separator;
    }
    // A separator left at the top goes too.
    GList* first = webkit_context_menu_get_items(menu);
    if (first && webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(first->data)))
        webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(first->data));
    return webkit_context_menu_get_n_items(menu) > 0;
}

GObjectRef<WebKitWebContext> new_web_context() {
    // The web process gives back what it can spare (caches, compiled code, freed heap) once its
    // own memory passes a third of this (213 MiB) and more at half (320 MiB, some 380 MiB with
    // its share of the libraries; on 10,000 actions it settles at about 250). WebKit's own
    // limit is the machine's RAM up to 3 GiB, so what a day of use left in the engine outside
    // the page's script heap stayed up to 1.5 GiB. It is never killed for its size (the kill
    // threshold stays 0).
    constexpr guint kMemoryLimitMiB = 640;
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kMemoryLimitMiB);
    GObjectRef<WebKitWebContext> web(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr)));
    webkit_memory_pressure_settings_free(memory);
    // One document that is never left: no pages kept for going back, and no resources kept in
    // memory once nothing shows them (the images come from local files).
    webkit_web_context_set_cache_model(web.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return web;
}

void install_page(GtkShell& shell, WebKitWebView* view) {
    WebKitWebContext* web = webkit_web_view_get_context(view);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    for (std::string_view scheme : {kPageScheme, kAssetScheme}) {
        std::string s(scheme);
        webkit_security_manager_register_uri_scheme_as_secure(security, s.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, s.c_str());
    }
    if (const auto& extension = shell.page_extension_dir()) {
        webkit_web_context_set_web_extensions_directory(web, extension->c_str());
        webkit_web_context_set_web_extensions_initialization_user_data(
            web, g_variant_new_string(std::string(kPageOrigin).c_str()));
    }
    webkit_web_context_register_uri_scheme(web, std::string(kPageScheme).c_str(), &serve_page,
                                           &shell, nullptr);
    webkit_web_context_register_uri_scheme(web, std::string(kAssetScheme).c_str(),
                                           &serve_local_file, &shell, nullptr);

    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    std::string script(ipc_script());
    std::string pattern = cat(kPageOrigin, "/*");
    const gchar* allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    g_signal_connect(content, "script-message-with-reply-received::kelmora",
                     G_CALLBACK(&on_message), &shell);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "kelmora",
                                                                           nullptr);

    g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(&on_context_menu), nullptr);
    g_signal_connect(view, "user-message-received", G_CALLBACK(&on_page_extension_message),
                     nullptr);
    g_signal_connect(web, "download-started", G_CALLBACK(&on_download_started), nullptr);
    // A page that loads again never sends the calls of the bytes it staged before, and its
    // callbacks are numbered afresh: the new document gets a link of its own.
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event == WEBKIT_LOAD_STARTED)
                             staged_bytes().clear();
                         else if (event == WEBKIT_LOAD_COMMITTED)
                             static_cast<GtkShell*>(data)->renew_page();
                     }),
                     &shell);

    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    if (shell.options().painting == Painting::cpu)
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (g_getenv("KELMORA_SELFTEST"))
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
}

}  // namespace kelmora::shell
