// The transport rules every libcurl client shares, against servers on 127.0.0.1: which
// protocols a first request and a redirect may use, the redirect cap, certificates, and the
// Authorization header on a redirect to another host.
#include <string>
#include <string_view>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "net/curl.hpp"
#include "net/curl_policy.hpp"
#include "support/local_http_server.hpp"
#include "support/test_tls.hpp"

namespace kelmora {
namespace {

using testing::LocalHttpServer;
using testing::LocalHttpsServer;

struct Answer {
    std::string status;
    // Whole header lines, each with its own line end, or empty for none.
    std::string headers;
    std::string body;
};

// "/chain/N" redirects N times before it answers; "/to/..." redirects to the address after it.
Answer redirecting(std::string_view target) {
    auto redirect = [](std::string_view to) {
        return Answer{"302 Found", "Location: " + std::string(to) + "\r\n", ""};
    };
    if (target.starts_with("/chain/")) {
        // Counts down through the address itself, so the server keeps no state: "/chain/2" leads
        // to "/chain/1", then "/chain/0", which answers after two redirects. The rest of the
        // target must be a number, because std::stoi throws on anything else.
        int left = std::stoi(std::string(target.substr(7)));
        if (left > 0)
            return redirect("/chain/" + std::to_string(left - 1));
    } else if (target.starts_with("/to/")) {
        // The rest goes into Location unchanged, so a test can send the client to another scheme
        // or server.
        return redirect(target.substr(4));
    }
    return {"200 OK", "", "arrived"};
}

void serve(const LocalHttpServer::Request& r, LocalHttpServer::Connection& c) {
    auto a = redirecting(r.target);
    c.send(LocalHttpServer::response(a.status, a.headers, a.body));
}

void serve_tls(const LocalHttpsServer::Request& r, LocalHttpsServer::Connection& c) {
    auto a = redirecting(r.target);
    // This server's response() takes the body before the headers, the plain server's the other way
    // round. All are strings, so a swap would still compile.
    c.send(LocalHttpsServer::response(a.status, a.body, a.headers));
}

// libcurl needs the full byte count back, since anything less aborts the transfer as a write
// error. Without a callback it would print the bodies to standard output.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

struct Fetch {
    net::Protocols protocols;
    std::string url;
    bool trust_test_ca;
    std::string header;  // one request header line, or none
};

// Makes one request on a fresh handle, so no option or connection carries over from one case to
// the next, and returns libcurl's own result code.
CURLcode fetch(const Fetch& f) {
    net::init_curl_once();
    net::Easy easy(curl_easy_init());
    CURL* h = easy.get();
    // libcurl keeps only a pointer to this list, so it has to live until curl_easy_perform has
    // returned.
    auto headers = net::header_list(f.header.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{f.header});
    bool ok = net::apply_transport_policy(h, f.protocols) &&
              curl_easy_setopt(h, CURLOPT_URL, f.url.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 30000L) == CURLE_OK;
    // Names the test authority as the one to verify against. Without it the local server's
    // certificate is refused, which the last case of the table relies on.
    if (ok && f.trust_test_ca)
        ok = curl_easy_setopt(h, CURLOPT_CAINFO, testing::test_certificates().ca.c_str()) ==
             CURLE_OK;
    // An ASSERT cannot be used in a function that returns a value, so a failed option is recorded
    // and the request still runs.
    EXPECT_TRUE(ok);
    return curl_easy_perform(h);
}

TEST(CurlPolicy, ProtocolsRedirectsAndCertificates) {
    // Both servers must be running before the table is built, because its addresses contain their
    // ports.
    LocalHttpServer http(&serve);
    LocalHttpsServer https(&serve_tls);
    using enum net::Protocols;
    const bool trusted = true;
    // The cap is fixed from both sides: "/chain/10" arrives after ten redirects, and "/chain/11"
    // fails on the eleventh. Protocols are checked for the first request and again for each
    // redirect, so Https refuses plain http in either place, while HttpOrHttps may move up to
    // https but not to file or ftp.
    struct Case {
        const char* what;
        net::Protocols protocols;
        std::string url;
        bool trust_test_ca;
        CURLcode expected;
    } cases[] = {
        {"http within http", HttpOrHttps, http.url("/chain/0"), trusted, CURLE_OK},
        {"as many redirects as the cap", HttpOrHttps, http.url("/chain/10"), trusted, CURLE_OK},
        {"one redirect more than the cap", HttpOrHttps, http.url("/chain/11"), trusted,
         CURLE_TOO_MANY_REDIRECTS},
        {"a redirect to a file", HttpOrHttps, http.url("/to/file:///etc/hostname"), trusted,
         CURLE_UNSUPPORTED_PROTOCOL},
        {"a redirect to ftp", HttpOrHttps, http.url("/to/ftp://127.0.0.1/"), trusted,
         CURLE_UNSUPPORTED_PROTOCOL},
        {"a redirect from http to https", HttpOrHttps, http.url("/to/" + https.url("/chain/0")),
         trusted, CURLE_OK},
        {"https within https", Https, https.url("/chain/3"), trusted, CURLE_OK},
        {"https over the cap", Https, https.url("/chain/11"), trusted, CURLE_TOO_MANY_REDIRECTS},
        {"plain http where only https may go", Https, http.url("/chain/0"), trusted,
         CURLE_UNSUPPORTED_PROTOCOL},
        {"a redirect from https down to http", Https, https.url("/to/" + http.url("/chain/0")),
         trusted, CURLE_UNSUPPORTED_PROTOCOL},
        {"a certificate of an authority not trusted", Https, https.url("/chain/0"), !trusted,
         CURLE_PEER_FAILED_VERIFICATION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fetch({c.protocols, c.url, c.trust_test_ca, ""}), c.expected) << c.what;
}

TEST(CurlPolicy, AuthorizationStaysWithTheFirstHost) {
    LocalHttpServer other(&serve);
    LocalHttpServer first(&serve);
    // Another host name for the same address: a redirect that leaves the first host.
    std::string elsewhere = "http://localhost:" + std::to_string(other.port()) + "/chain/0";
    ASSERT_EQ(fetch({net::Protocols::HttpOrHttps, first.url("/to/" + elsewhere), true,
                     "Authorization: Bearer secret"}),
              CURLE_OK);
    // The count is asserted first because the next line takes the first request by index.
    ASSERT_EQ(first.requests().size(), 1u);
    // Shows that the header really was sent, without which its absence at the second server would
    // prove nothing.
    EXPECT_EQ(first.requests()[0].header("Authorization"), "Bearer secret");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_FALSE(other.requests()[0].has_header("Authorization"));
}

}  // namespace
}  // namespace kelmora
