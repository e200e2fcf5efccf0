// The bytes of a call's Uint8Arrays, posted by the page ahead of the call's message.
#include <charconv>

#include "shell/gtk_shell.hpp"
#include "shell/page_message.hpp"
#include "shell/page_staging.hpp"
#include "util.hpp"

namespace kelmora::shell {

StagedBytes& staged_bytes() {
    static StagedBytes staged;
    return staged;
}

// A POST of one part of a Uint8Array of a call to come, answered with the bytes' token. The
// page's own body, held by WebKit already, is read once: no text is made of it.
void stage_bytes(WebKitURISchemeRequest* request, GtkShell* shell, std::string_view rest) {
    auto refuse = [&](guint status, std::string_view why) {
        answer_request(request, status, "text/plain", cat("malformed call from the page: ", why));
    };
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (!view || view != shell->view() || !is_our_page(webkit_web_view_get_uri(view)))
        return refuse(403, "bytes are accepted only from the program's own page");
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST")
        return refuse(405, "bytes come by POST");
    std::string token;
    if (rest.starts_with("to/")) {
        token = std::string(rest.substr(3));
    } else {
        std::size_t count = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
        if (ec != std::errc() || end != rest.data() + rest.size())
            return refuse(400, "the bytes' count is no number");
        auto begun = staged_bytes().begin(count);
        if (!begun)
            return refuse(413, begun.error());
        token = std::move(*begun);
    }
    GObjectRef<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    std::vector<std::uint8_t> part(std::size_t{256} << 10);
    for (gssize n = 1; body && n > 0;) {
        n = g_input_stream_read(body.get(), part.data(), part.size(), nullptr, nullptr);
        if (n < 0)
            n = 0;  // an unreadable body leaves the bytes incomplete, which their call refuses
        auto added =
            staged_bytes().append(token, std::span(part.data(), static_cast<std::size_t>(n)));
        if (!added)
            return refuse(400, added.error());
    }
    answer_request(request, 200, "text/plain", std::move(token));
}

}  // namespace kelmora::shell
