#include "ai/http.hpp"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "net/curl.hpp"

#include "util.hpp"

namespace kelmora::ai::http {

namespace {

using net::init_curl_once;

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* easy = nullptr;
    const BodySink* sink = nullptr;
    Head head;
    bool head_read = false;
    bool stopped = false;
    Clock::time_point last_progress = Clock::now();
    bool filler_since = false;  // bytes arrived since the last progress, none of use
    std::chrono::milliseconds idle{};
    bool idle_expired = false;
};

std::size_t on_header(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->last_progress = Clock::now();
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (!t->head_read) {
        t->head_read = true;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->head.status);
        char* type = nullptr;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            t->head.content_type = type;
    }
    switch ((*t->sink)(t->head, std::string_view(data, n))) {
        case Taken::Progress:
            t->last_progress = Clock::now();
            t->filler_since = false;
            break;
        case Taken::Filler:
            t->filler_since = true;
            break;
        case Taken::Stop:
            t->stopped = true;
            return 0;
    }
    return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (Clock::now() - t->last_progress > t->idle) {
        t->idle_expired = true;
        return 1;
    }
    return 0;
}

}  // namespace

std::expected<Outcome, std::string> post(const std::string& url,
                                         const std::vector<std::string>& headers,
                                         const std::string& body, const Limits& limits,
                                         const BodySink& sink) {
    init_curl_once();
    net::Url parsed(curl_url());
    if (!parsed)
        return std::unexpected(std::string("out of memory"));
    // No scheme is guessed: an address without one is no address.
    if (auto rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
        return std::unexpected(cat("invalid address: ", curl_url_strerror(rc)));
    net::Easy easy(curl_easy_init());
    if (!easy)
        return std::unexpected(std::string("cannot start a transfer"));
    auto list = net::header_list(headers);
    if (!list && !headers.empty())
        return std::unexpected(std::string("out of memory"));
    Transfer transfer;
    transfer.easy = easy.get();
    transfer.sink = &sink;
    transfer.idle = limits.idle_timeout;
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    bool ok = curl_easy_setopt(h, CURLOPT_CURLU, parsed.get()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
              // A custom Authorization header goes to the first host only.
              curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                               static_cast<long>(limits.connect_timeout.count())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(body.size())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text) == CURLE_OK;
    if (!ok)
        return std::unexpected(std::string("cannot set up the transfer"));
    transfer.last_progress = Clock::now();
    CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_WRITE_ERROR && transfer.stopped)
        return Outcome{transfer.head, true};
    if (transfer.idle_expired) {
        auto ms = limits.idle_timeout.count();
        return std::unexpected(
            cat("operation timed out: ",
                transfer.filler_since ? "nothing but keep-alive data" : "nothing received", " for ",
                ms % 1000 == 0 ? cat(ms / 1000, " seconds") : cat(ms, " ms")));
    }
    if (rc != CURLE_OK)
        return std::unexpected(std::string(error_text[0] ? error_text : curl_easy_strerror(rc)));
    if (!transfer.head_read) {
        // A reply without a body: the sink still learns its status.
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.head.status);
        char* type = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            transfer.head.content_type = type;
    }
    return Outcome{transfer.head, false};
}

}  // namespace kelmora::ai::http
