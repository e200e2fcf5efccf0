#include "commands/url_title.hpp"

#include <memory>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <optional>
#include <utility>

#include <curl/curl.h>

#include "base/on_pool.hpp"
#include "base/async_lock.hpp"
#include "net/curl.hpp"
#include "net/curl_policy.hpp"

namespace kelmora::commands {

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36";

using net::Easy;
using net::init_curl_once;
using net::Url;

// Only visible ASCII and tab, and "text/html" somewhere in it, byte for byte.
bool is_html_content_type(CURL* easy) {
    curl_header* header = nullptr;
    if (curl_easy_header(easy, "content-type", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return false;
    std::string_view value = header->value;
    for (unsigned char c : value)
        if (c != '\t' && (c < 32 || c > 126))
            return false;
    return value.find("text/html") != std::string_view::npos;
}

// Loopback, link-local and "this host" addresses, IPv4 (also as mapped into IPv6) and IPv6.
bool is_local_address(const char* ip) {
    in_addr v4{};
    in6_addr v6{};
    const unsigned char* b = nullptr;
    if (inet_pton(AF_INET, ip, &v4) == 1) {
        b = reinterpret_cast<const unsigned char*>(&v4);
    } else if (inet_pton(AF_INET6, ip, &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6) || IN6_IS_ADDR_LINKLOCAL(&v6))
            return true;
        if (!IN6_IS_ADDR_V4MAPPED(&v6))
            return false;
        b = reinterpret_cast<const unsigned char*>(&v6) + 12;
    } else {
        return true;  // an address that cannot be read is not gone to
    }
    return b[0] == 127 || b[0] == 0 || (b[0] == 169 && b[1] == 254);
}

struct Transfer {
    CURL* easy = nullptr;
    // The address and port of the user's own address: a loopback or link-local address is gone to
    // only when it is this one.
    std::optional<std::pair<std::string, int>> first;
    bool checked = false;
    bool html = false;
    bool window_full = false;
    std::string body;
};

// Keeps the first window of the body and stops the transfer once it is full, so that a large
// page costs no more memory than a small one.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (!t->checked) {
        t->checked = true;
        t->html = is_html_content_type(t->easy);
    }
    if (!t->html)
        return 0;  // ends the transfer without reading the body
    std::size_t room = url_title::kWindowBytes - t->body.size();
    std::size_t take = std::min(room, n);
    t->body.append(data, take);
    if (take < n) {
        t->window_full = true;
        return 0;
    }
    return n;
}

// Before each request, on its connection: a redirect never leads to this machine or its link.
int on_connected(void* user, char* ip, char*, int port, int) {
    auto* t = static_cast<Transfer*>(user);
    std::pair<std::string, int> here{ip, port};
    if (!t->first)
        t->first = here;
    else if (here != *t->first && is_local_address(ip))
        return CURL_PREREQFUNC_ABORT;
    return CURL_PREREQFUNC_OK;
}

}  // namespace

// Fetches that may hold a thread of the blocking pool at once; the pool keeps room for backups
// and other transfers.
constexpr std::size_t kConcurrentFetches = 4;

boost::asio::awaitable<std::optional<std::string>> fetch_url_title(AppHandle app, std::string url) {
    static AsyncLimit fetches(kConcurrentFetches);
    auto place = co_await fetches.enter();
    auto transfer = [&] { return fetch_url_title_now(std::move(url)); };
    co_return co_await on_blocking_pool(app.runtime(), std::move(transfer));
}

std::optional<std::string> fetch_url_title_now(std::string url, std::chrono::milliseconds budget) {
    init_curl_once();
    // Parsed without guessing a scheme: an address without one is no address.
    Url parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    Easy easy(curl_easy_init());
    if (!easy)
        return std::nullopt;
    Transfer transfer;
    transfer.easy = easy.get();
    CURL* h = easy.get();
    bool ok = curl_easy_setopt(h, CURLOPT_CURLU, parsed.get()) == CURLE_OK &&
              net::apply_transport_policy(h, net::Protocols::HttpOrHttps) &&
              curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(budget.count())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &on_connected) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer) == CURLE_OK;
    if (!ok)
        return std::nullopt;
    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && transfer.window_full))
        return std::nullopt;
    // A response without a body still needs the HTML type; its empty text has no title anyway.
    if (!transfer.checked && !is_html_content_type(h))
        return std::nullopt;
    return url_title::title_of_page(transfer.body);
}

}  // namespace kelmora::commands
