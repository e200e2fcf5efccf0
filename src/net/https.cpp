#include "net/https.hpp"

#include <curl/curl.h>

#include <memory>

#include "net/curl.hpp"
#include "net/curl_policy.hpp"

#include "util.hpp"

namespace kelmora::net {

namespace {

struct Transfer {
    CURL* easy = nullptr;
    const DownloadProgress* progress = nullptr;
    bool started = false;
    std::string body;
    std::string error;  // set when a progress callback threw
};

void report_start(Transfer& t) {
    if (t.started)
        return;
    t.started = true;
    if (!t.progress || !t.progress->on_started)
        return;
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.progress->on_started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    try {
        report_start(*t);
        t->body.append(data, n);
        if (t->progress && t->progress->on_chunk)
            t->progress->on_chunk(n);
    } catch (const std::exception& e) {
        t->error = e.what();
        return 0;  // ends the transfer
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
    char error[CURL_ERROR_SIZE] = {};
    bool ok =
        curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error) == CURLE_OK &&
        apply_transport_policy(h, Protocols::Https) &&
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.timeout_ms) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_s) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Kelmora/" KELMORA_VERSION) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body) == CURLE_OK &&
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    if (ok && options.ca_file)
        ok = curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str()) == CURLE_OK;
    if (!ok || !configure(h))
        return std::unexpected(std::string("could not set up the transfer"));
    CURLcode rc = curl_easy_perform(h);
    if (!transfer.error.empty())
        return std::unexpected(transfer.error);
    if (rc != CURLE_OK)
        return std::unexpected(std::string(*error ? error : curl_easy_strerror(rc)));
    Response response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    // An empty body still announces its start.
    try {
        report_start(transfer);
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
        return curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(body.size())) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get()) == CURLE_OK;
    });
}

}  // namespace kelmora::net
