// The program's web-process extension: long answers to the page's calls arrive here in a memory
// file instead of a string through the window's main thread (page_gtk.cpp sends them).
// The text is handed to the page as __KELMORA__.__longAnswer(id, text); the page's reply to the
// call then names the id. Only the program's own page, in the top frame, is given anything, and
// only it may post to the program's message handler: every other frame's posts are refused.
//
// Built as a module of its own, embedded in the program and written out for the web process at
// start (page_extension_gtk.cpp); it links WebKit's web-process library and nothing of ours.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include "shell/gobject_ref.hpp"

namespace {

using kelmora::shell::GObjectRef;

std::string page_origin;  // "kelmora://localhost", from the program at initialisation

// The page's own script context (its top frame's main world), kept on the page as its document
// gets a new window object.
constexpr const char* kContextKey = "kelmora-page-context";

bool is_our_page(const char* uri) {
    return uri && std::string_view(uri).starts_with(page_origin + "/");
}

// The memory file's first `size` bytes as a string of the page's, or none when the file is
// unusable.
GObjectRef<JSCValue> read_answer(JSCContext* context, int fd, guint64 size) {
    struct stat st {};
    if (size == 0 || fstat(fd, &st) != 0 || static_cast<guint64>(st.st_size) < size)
        return {};
    // Populated at once: one call maps every page instead of a fault for each.
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED)
        return {};
    GBytes* bytes = g_bytes_new_static(data, size);
    GObjectRef<JSCValue> text(jsc_value_new_string_from_bytes(context, bytes));  // copies the text
    g_bytes_unref(bytes);
    munmap(data, size);
    return text;
}

// "kelmora-long-answer" (t id, t length) with one descriptor: the answer's text. The reply says
// whether the page has it ("kelmora-long-answer-taken"); without it the program sends the text
// itself.
bool take_long_answer(WebKitWebPage* page, WebKitUserMessage* message) {
    GVariant* params = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(tt)")) || !fds ||
        g_unix_fd_list_get_length(fds) != 1)
        return false;
    auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
    if (!context || !is_our_page(webkit_web_page_get_uri(page)))
        return false;
    guint64 id = 0;
    guint64 length = 0;
    g_variant_get(params, "(tt)", &id, &length);
    int fd = g_unix_fd_list_get(fds, 0, nullptr);
    if (fd < 0)
        return false;
    GObjectRef<JSCValue> text = read_answer(context, fd, length);
    close(fd);
    bool taken = false;
    if (text) {
        GObjectRef<JSCValue> kelmora(jsc_context_get_value(context, "__KELMORA__"));
        if (jsc_value_is_object(kelmora.get()) &&
            jsc_value_object_has_property(kelmora.get(), "__longAnswer")) {
            GObjectRef<JSCValue> result(jsc_value_object_invoke_method(
                kelmora.get(), "__longAnswer", G_TYPE_DOUBLE, static_cast<double>(id),
                JSC_TYPE_VALUE, text.get(), G_TYPE_NONE));
            taken = jsc_context_get_exception(context) == nullptr;
            jsc_context_clear_exception(context);
        }
    }
    return taken;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), "kelmora-long-answer") != 0)
        return FALSE;
    bool taken = take_long_answer(page, message);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(
                     taken ? "kelmora-long-answer-taken" : "kelmora-long-answer-refused", nullptr));
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(&on_user_message), nullptr);
}

// In a frame that is not the page's own top frame, the message handler's postMessage is replaced
// before any script of the frame runs: it tells the program (which logs it) and rejects, so only
// the program's own page reaches its commands. The frame cannot reach the real one: it is taken
// off the prototype of its own script context, and another frame's is out of its reach (an
// opaque or foreign origin) or gets the same.
constexpr const char* kRefusePosts = R"js((function (report) {
  const refuse = function () {
    report();
    return Promise.reject("calls are accepted only from the program's own page");
  };
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.kelmora;
  if (!handler) return;
  const fixed = { value: refuse, writable: false, configurable: false };
  Object.defineProperty(Object.getPrototypeOf(handler), "postMessage", fixed);
  Object.defineProperty(handler, "postMessage", fixed);
}))js";

struct RefusedFrame {
    GObjectRef<WebKitWebPage> page;
    std::string uri;
};

void report_refused_post(gpointer data) {
    auto* refused = static_cast<RefusedFrame*>(data);
    webkit_web_page_send_message_to_view(
        refused->page.get(),
        webkit_user_message_new("kelmora-frame-refused",
                                g_variant_new_string(refused->uri.c_str())),
        nullptr, nullptr, nullptr);
}

void refuse_posts(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame) {
    GObjectRef<JSCValue> install(jsc_context_evaluate(context, kRefusePosts, -1));
    const char* uri = webkit_frame_get_uri(frame);
    auto* refused = new RefusedFrame{GObjectRef<WebKitWebPage>::share(page), uri ? uri : ""};
    GObjectRef<JSCValue> report(jsc_value_new_function(
        context, "report", G_CALLBACK(&report_refused_post), refused,
        [](gpointer data) { delete static_cast<RefusedFrame*>(data); }, G_TYPE_NONE, 0));
    if (jsc_value_is_function(install.get()))
        GObjectRef<JSCValue>(
            jsc_value_function_call(install.get(), JSC_TYPE_VALUE, report.get(), G_TYPE_NONE));
    jsc_context_clear_exception(context);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    if (!webkit_frame_is_main_frame(frame) || !is_our_page(webkit_frame_get_uri(frame))) {
        refuse_posts(context, page, frame);
        g_object_unref(context);
        return;
    }
    g_object_set_data_full(G_OBJECT(page), kContextKey, context, g_object_unref);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
    auto* value = const_cast<GVariant*>(data);
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        return;  // not started by the program: take nothing
    page_origin = g_variant_get_string(value, nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(&on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(&on_window_object_cleared), nullptr);
}
