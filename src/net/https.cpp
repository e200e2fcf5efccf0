/*
 * Runs one blocking libcurl transfer per call, on a new handle, and turns the outcome into a
 * Response or an error text. The public functions choose where the body goes and what is added to
 * the handle, then share perform, which sets the options and gives libcurl a Transfer as the write
 * callback's user pointer. While curl_easy_perform runs, body data passes through on_body to
 * take_chunk, which checks the limits before it keeps or forwards the bytes.
 */
#include "net/https.hpp"

#include <curl/curl.h>

#include <memory>

#include "net/curl.hpp"
#include "net/curl_policy.hpp"

#include "util.hpp"

namespace kelmora::net {

namespace {

// Lives on the stack of the public function that calls perform, so it outlasts the handle that
// points to it. The progress and sink pointers are borrowed from the caller.
struct Transfer {
    CURL* easy = nullptr;
    const DownloadProgress* progress = nullptr;
    const BodySink* sink = nullptr;  // none: the body is kept in `body`
    std::optional<std::uint64_t> max_bytes;
    bool started = false;
    std::optional<std::uint64_t> announced;
    std::uint64_t received = 0;
    std::string body;
    std::string error;  // set when the body was refused or a callback threw
};

// The announced length is read once, before the first chunk; a length over the limit ends the
// transfer before anything is kept.
std::optional<std::string> report_start(Transfer& t) {
    if (t.started)
        return std::nullopt;
    // Set before the callback runs, so on_started is not called again by later chunks or by
    // perform's own call after the transfer.
    t.started = true;
    // libcurl gives -1 for an unknown length; announced then stays empty and only the running
    // count in take_chunk enforces max_bytes.
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0)
        t.announced = static_cast<std::uint64_t>(length);
    if (t.announced && t.max_bytes && *t.announced > *t.max_bytes)
        return cat("the server announces ", *t.announced, " bytes, more than the ", *t.max_bytes,
                   " allowed");
    if (t.progress && t.progress->on_started)
        t.progress->on_started(t.announced);
    return std::nullopt;
}

std::optional<std::string> take_chunk(Transfer& t, std::string_view chunk) {
    if (auto refused = report_start(t))
        return refused;
    // Counted before the checks, so a chunk that crosses a limit is dropped whole: with 90 bytes
    // received and 100 allowed, a chunk of 20 makes 110 and none of it is kept.
    t.received += chunk.size();
    if (t.announced && t.received > *t.announced)
        return cat("the server sent more than the ", *t.announced, " bytes it announced");
    if (t.max_bytes && t.received > *t.max_bytes)
        return cat("the body is longer than the ", *t.max_bytes, " bytes allowed");
    if (t.sink) {
        if (auto refused = (*t.sink)(chunk))
            return refused;
    } else {
        t.body.append(chunk);
    }
    if (t.progress && t.progress->on_chunk)
        t.progress->on_chunk(chunk.size());
    return std::nullopt;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // An exception from the sink or a progress callback must not unwind through libcurl's C
    // frames, so it becomes an error text here.
    try {
        if (auto refused = take_chunk(*t, std::string_view(data, n))) {
            t->error = std::move(*refused);
            return 0;  // ends the transfer
        }
    } catch (const std::exception& e) {
        t->error = e.what();
        return 0;
    }
    return n;
}

std::expected<Response, std::string> perform(const std::string& url, const HttpsOptions& options,
                                             Transfer& transfer,
                                             const std::function<bool(CURL*)>& configure) {
    init_curl_once();
    Easy easy(curl_easy_init());
    if (!easy)
        return std::unexpected(std::string("could not start a transfer"));
    CURL* h = easy.get();
    transfer.easy = h;
    transfer.max_bytes = options.max_body_bytes;
    char error[CURL_ERROR_SIZE] = {};
    bool ok =
        curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error) == CURLE_OK &&
        apply_transport_policy(h, Protocols::Https) &&
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.timeout_ms) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Kelmora/" KELMORA_VERSION) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    if (ok && options.ca_file)
        ok = curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str()) == CURLE_OK;
    // Runs after the common options, so a caller's setting would replace a common one.
    if (!ok || !configure(h))
        return std::unexpected(std::string("could not set up the transfer"));
    CURLcode rc = curl_easy_perform(h);
    // Checked before rc, because a refused chunk also makes libcurl report a write error, whose
    // general text would hide the reason.
    if (!transfer.error.empty())
        return std::unexpected(transfer.error);
    // The buffer began zeroed, so an empty one means libcurl wrote no detail and the code's
    // standard text serves.
    if (rc != CURLE_OK)
        return std::unexpected(std::string(*error ? error : curl_easy_strerror(rc)));
    Response response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    // An empty body still announces its start.
    try {
        // Returns at once when a chunk has already started the transfer. Otherwise on_started runs
        // here, outside on_body's handler, and needs its own.
        if (auto refused = report_start(transfer))
            return std::unexpected(std::move(*refused));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    response.body = std::move(transfer.body);
    return response;
}

}  // namespace

std::expected<Response, std::string> https_get(const std::string& url, const HttpsOptions& options,
                                               const DownloadProgress* progress) {
    Transfer transfer;
    transfer.progress = progress;
    return perform(url, options, transfer, [](CURL*) { return true; });
}

std::expected<Response, std::string> https_get_to(const std::string& url,
                                                  const HttpsOptions& options,
                                                  const BodySink& sink,
                                                  const DownloadProgress* progress) {
    Transfer transfer;
    transfer.progress = progress;
    transfer.sink = &sink;
    return perform(url, options, transfer, [](CURL*) { return true; });
}

std::expected<Response, std::string> https_post(const std::string& url,
                                                const std::vector<std::string>& headers,
                                                const std::string& body,
                                                const HttpsOptions& options) {
    std::vector<std::string> lines = headers;
    lines.emplace_back("Expect:");  // no 100-continue round trip before the body
    auto list = header_list(lines);
    if (!list)
        return std::unexpected(std::string("out of memory"));
    Transfer transfer;
    return perform(url, options, transfer, [&](CURL* h) {
        // libcurl keeps this pointer without copying the data; body and list stay alive because
        // perform blocks until the transfer ends. The explicit size lets the body hold zero bytes.
        return curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(body.size())) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get()) == CURLE_OK;
    });
}

}  // namespace kelmora::net
