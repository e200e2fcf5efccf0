/*
 * Serves small pages from a local HTTP server and checks which title fetch_url_title answers for
 * them. A test registers its pages in Pages, then fetches their addresses through a Backend; the
 * server thread picks the response by path. A page without a usable title, a refused redirect and
 * an unusable address all answer null, so null is the expected result wherever fetching must stop.
 * The paths that behave over time cover long redirect chains, slow bodies and endless bodies.
 */
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "commands/url_title.hpp"
#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/local_http_server.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::LocalHttpServer;
using namespace std::chrono_literals;

// Header texts carry their own line ends, because they are handed on as a finished block; a test
// that passes its own headers must end each line with \r\n too.
constexpr const char* kHtml = "Content-Type: text/html; charset=utf-8\r\n";

// Answers a fixed response per path, and a few paths that behave over time.
class Pages {
  public:
    Pages()
        : server_([this](const LocalHttpServer::Request& r, LocalHttpServer::Connection& c) {
              serve(r, c);
          }) {}

    // The full response is built here, and a second call for the same path replaces the first. The
    // map has no lock, so register the pages before the first fetch.
    void page(const std::string& path, std::string body, std::string headers = kHtml,
              std::string status = "200 OK") {
        fixed_[path] = LocalHttpServer::response(status, headers, body);
    }
    std::string url(std::string_view path) const { return server_.url(path); }
    const LocalHttpServer& server() const { return server_; }
    // Waits until the server has seen the client of /endless go (its next send fails).
    bool endless_client_left() {
        // A promise gives out its future only once, so this can be called once per Pages. The 30
        // seconds only bound a failing run.
        return endless_left_.get_future().wait_for(30s) == std::future_status::ready;
    }

  private:
    // Registered pages come first, so a test could override one of the timed paths. An unknown
    // path gets a plain text 404, which yields no title.
    void serve(const LocalHttpServer::Request& r, LocalHttpServer::Connection& c) {
        if (auto it = fixed_.find(r.target); it != fixed_.end()) {
            c.send(it->second);
        } else if (r.target.starts_with("/chain/")) {
            // The number after the seven characters of "/chain/" is the count of redirects still
            // to come: /chain/2 leads to /chain/1, then to /chain/0, which is the page with the
            // title.
            int left = std::stoi(r.target.substr(7));
            c.send(left == 0
                       ? LocalHttpServer::response("200 OK", kHtml, "<title>end of chain</title>")
                       : LocalHttpServer::response(
                             "302 Found", "Location: /chain/" + std::to_string(left - 1) + "\r\n",
                             ""));
        } else if (r.target == "/slow") {
            // The title arrives at once, the rest of the body never does.
            c.send(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                "100000\r\n\r\n<title>slow</title>");
            while (!c.stopping() && c.send(" ")) std::this_thread::sleep_for(200ms);
        } else if (r.target == "/endless") {
            // No Content-Length is sent, so the client cannot tell where the body ends and must
            // decide by itself to stop reading.
            c.send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<title>endless</title>");
            std::string chunk(64 * 1024, 'x');
            while (!c.stopping() && c.send(chunk)) {
            }
            // The loop also ends when the server shuts down, and that must not pass for a client
            // that left. The promise can be set only once, so fetch /endless once per Pages.
            if (!c.stopping())
                endless_left_.set_value();
        } else {
            c.send(
                LocalHttpServer::response("404 Not Found", "Content-Type: text/plain\r\n", "none"));
        }
    }

    std::map<std::string, std::string> fixed_;
    std::promise<void> endless_left_;
    // Declared last so that the map and the promise exist before the server can call serve, and
    // are destroyed only after the server is gone.
    LocalHttpServer server_;
};

// Gives the title as a JSON string, or JSON null when there is none.
boost::json::value fetch(Backend& b, const std::string& url) {
    return testing::call_ok(b, "fetch_url_title", {{"url", url}});
}

TEST(UrlTitle, TitlesOfPages) {
    Pages pages;
    // Some literals are split, as in "\xBD" "b", because a hex escape would otherwise swallow a
    // following letter from a to f. In the cases, &amp;lt; ends as "<", so &amp; is decoded before
    // &lt;. &copy; stays as written, and so does a number without its semicolon. A line feed
    // becomes one space and runs are not merged: "two", a line feed and two spaces give three
    // spaces.
    struct Case {
        std::string body;
        boost::json::value title;
    } cases[] = {
        {"<html><head><title> Hello &amp; welcome\t</title></head>", "Hello & welcome"},
        {"<TITLE lang=\"en\">Caps</TiTlE>", "Caps"},
        {"<title>&amp;lt;</title>", "<"},
        {"<title>&nbsp;</title>", " "},
        {"<title>&#39;&#x27;&quot;&gt;&copy;&#65;&#x41;&#X42;</title>", "''\">&copy;AAB"},
        {"<title>&#26085;&#x1F9ED;</title>", "\xE6\x97\xA5\xF0\x9F\xA7\xAD"},
        // Numbers that name no character, and references left unfinished.
        {"<title>a&#0;b&#xD800;c&#x110000;d&#99999999999;</title>",
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\xEF\xBF\xBD"},
        {"<title>&#65 &#; &#x; &#xG;</title>", "&#65 &#; &#x; &#xG;"},
        {"<title>two\n  lines</title>", "two   lines"},
        {"<title></title>", nullptr},
        {"<title> \n\xE3\x80\x80 </title>", nullptr},  // ideographic space is trimmed too
        {"<p>no title here</p>", nullptr},
        {"<title>never closed", nullptr},
        {"<title", nullptr},
        {"<p>\xE6\x97\xA5\xE6\x9C\xAC</p><title>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E</title>",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"<title>caf\xE9 \xE6\x97</title>",
         "caf\xEF\xBF\xBD \xEF\xBF\xBD"},  // Latin-1 and a cut sequence
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        pages.page("/p" + std::to_string(i), cases[i].body);
    pages.page("/404", "<title>Missing</title>", kHtml, "404 Not Found");
    pages.page("/empty", "");

    Backend b;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fetch(b, pages.url("/p" + std::to_string(i))), cases[i].title) << cases[i].body;
    // The status does not matter here: an HTML error page still gives its title.
    EXPECT_EQ(fetch(b, pages.url("/404")), "Missing");
    EXPECT_TRUE(fetch(b, pages.url("/empty")).is_null());

    auto requests = pages.server().requests();
    // Stops the test before requests[0] would reach into an empty list.
    ASSERT_FALSE(requests.empty());
    // The line ends on both sides make this a match of the whole header line, not of a part of it.
    EXPECT_NE(
        requests[0].head.find("\r\nUser-Agent: Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) "
                              "AppleWebKit/537.36\r\n"),
        std::string::npos)
        << requests[0].head;
}

// A title can neither hide text nor turn it around: control characters and direction marks go,
// as they come and as numeric references, and HTML's white space becomes a space.
TEST(UrlTitle, ControlCharactersAndDirectionMarksAreDropped) {
    Pages pages;
    struct Case {
        const char* what;
        // One case holds a NUL byte, so it is built with an explicit length; a plain literal would
        // be cut after the "a". Of an escape sequence only the escape byte goes, and "[31m" stays
        // as ordinary text.
        std::string title;
        std::string shown;
    } cases[] = {
        {"NUL and the C0 controls", std::string("a\0b\x01\x07\x08\x0B\x1B[31mc\x1F", 15), "ab[31mc"},
        {"tab, line feed, carriage return, form feed", "a\tb\nc\rd\fe", "a b c d e"},
        {"DEL and the C1 controls", "a\x7F" "b\xC2\x80" "c\xC2\x9B" "d\xC2\x9F", "abcd"},
        {"a right-to-left override", "\xE2\x80\xAEgnp.exe", "gnp.exe"},
        {"every embedding and override", "a\xE2\x80\xAA" "b\xE2\x80\xAB" "c\xE2\x80\xAC" "d\xE2\x80\xAD" "e",
         "abcde"},
        {"the isolates", "a\xE2\x81\xA6" "b\xE2\x81\xA7" "c\xE2\x81\xA8" "d\xE2\x81\xA9" "e", "abcde"},
        {"the marks and the byte order mark",
         "\xEF\xBB\xBF" "a\xE2\x80\x8E" "b\xE2\x80\x8F" "c\xD8\x9C" "d", "abcd"},
        {"as numeric references", "&#x202E;gnp&#8238;.exe&#0027;&#x1b;&#x2066;&#xFEFF;&#x85;x",
         "gnp.exex"},
        {"letters of every script stay, and the joiners emoji need",
         "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
         "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        pages.page("/c" + std::to_string(i), "<title>" + cases[i].title + "</title>");
    // Once the marks are dropped nothing is left, and that must answer null, not an empty title.
    pages.page("/only-marks", "<title>\xE2\x80\xAE\xE2\x81\xA6\x1B</title>");
    Backend b;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fetch(b, pages.url("/c" + std::to_string(i))), boost::json::value(cases[i].shown))
            << cases[i].what;
    EXPECT_TRUE(fetch(b, pages.url("/only-marks")).is_null());
}

// The user's own address may be on this machine; a redirect from there never leads to another
// port or address of it.
TEST(UrlTitle, RedirectsNeverLeadToAnotherLocalAddress) {
    // A second server on its own port plays the other local service; its request log shows whether
    // a redirect ever reached it.
    Pages inner;
    inner.page("/secret", "<title>inner service</title>");
    Pages pages;
    pages.page("/target", "<title>Moved here</title>");
    // An absolute address with the same host and port is still followed, so the rule is about the
    // target and not about how it is written.
    pages.page("/to-same", "", "Location: " + pages.url("/target") + "\r\n", "302 Found");
    auto by_name = inner.url("/secret");
    by_name.replace(by_name.find("127.0.0.1"), 9, "localhost");
    pages.page("/to-other-port", "", "Location: " + inner.url("/secret") + "\r\n", "302 Found");
    pages.page("/to-localhost", "", "Location: " + by_name + "\r\n", "302 Found");
    Backend b;
    EXPECT_EQ(fetch(b, pages.url("/to-same")), "Moved here");
    EXPECT_TRUE(fetch(b, pages.url("/to-other-port")).is_null());
    EXPECT_TRUE(fetch(b, pages.url("/to-localhost")).is_null());
    // This has to come before the direct fetch below, which adds a request to the same log.
    EXPECT_TRUE(inner.server().requests().empty()) << "the other port was never asked";
    EXPECT_EQ(fetch(b, inner.url("/secret")), "inner service") << "named by the user: fetched";
}

TEST(UrlTitle, OnlyHtmlContentTypesAreRead) {
    Pages pages;
    struct Case {
        std::string headers;
        // The header's name may be in any case, but the value must be lower case: TEXT/HTML is not
        // read. Parameters such as a charset do no harm, while a byte outside ASCII in the value
        // makes the page unread, as does a missing header.
        bool html;
    } cases[] = {
        {"Content-Type: text/html\r\n", true},
        {"content-type: text/html;charset=ISO-8859-1\r\n", true},
        {"Content-Type: TEXT/HTML\r\n", false},
        {"Content-Type: application/xhtml+xml\r\n", false},
        {"Content-Type: text/plain\r\n", false},
        {"", false},
        {"Content-Type: text/html; name=\xE9\r\n", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        pages.page("/t" + std::to_string(i), "<title>typed</title>", cases[i].headers);
    Backend b;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto title = fetch(b, pages.url("/t" + std::to_string(i)));
        EXPECT_EQ(title, cases[i].html ? boost::json::value("typed") : boost::json::value(nullptr))
            << cases[i].headers;
    }
}

TEST(UrlTitle, RedirectsWithinHttpOnly) {
    Pages pages;
    pages.page("/target", "<title>Moved here</title>");
    // A relative location is resolved against the address that was asked.
    pages.page("/moved", "", "Location: /target\r\n", "301 Moved Permanently");
    pages.page("/to-file", "", "Location: file:///etc/hostname\r\n", "302 Found");
    pages.page("/to-ftp", "", "Location: ftp://127.0.0.1/\r\n", "302 Found");
    Backend b;
    EXPECT_EQ(fetch(b, pages.url("/moved")), "Moved here");
    // Ten redirects are followed and the eleventh is not: /chain/10 needs exactly ten to reach its
    // page, /chain/11 needs one more.
    EXPECT_EQ(fetch(b, pages.url("/chain/10")), "end of chain");
    EXPECT_TRUE(fetch(b, pages.url("/chain/11")).is_null());
    EXPECT_TRUE(fetch(b, pages.url("/to-file")).is_null());
    EXPECT_TRUE(fetch(b, pages.url("/to-ftp")).is_null());
}

TEST(UrlTitle, AddressesThatAreNoHttpAddressAnswerNull) {
    Pages pages;
    pages.page("/target", "<title>reachable</title>");
    Backend b;
    std::string without_scheme = pages.url("/target").substr(7);  // "127.0.0.1:PORT/target"
    for (const std::string& url :
         {without_scheme, std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/"),
          std::string(""), std::string("http://")})
        EXPECT_TRUE(fetch(b, url).is_null()) << url;
    // The scheme is matched without regard to case.
    EXPECT_EQ(fetch(b, "HTTP" + pages.url("/target").substr(4)), "reachable");

    // A text that is no usable address answers null, but a value that is not a text is an error of
    // the call.
    EXPECT_EQ(b.call("fetch_url_title", R"({"url":5})").error(),
              "invalid args `url` for command `fetch_url_title`: invalid type: integer `5`, "
              "expected a string");
}

TEST(UrlTitle, OnlyTheFirst64KiBAreSearched) {
    Pages pages;
    const std::size_t window = 65536;
    pages.page("/inside", "<title>in</title>" + std::string(window * 4, 'x'));
    // The text starts 20 bytes before the edge. "<title>" takes 7 of them, so the window ends
    // after "across the ed" and the closing tag lies outside it; a title cut that way counts as
    // missing.
    std::string cut = std::string(window - 20, ' ') + "<title>across the edge</title>";
    pages.page("/across", cut);
    Backend b;
    EXPECT_EQ(fetch(b, pages.url("/inside")), "in");
    EXPECT_TRUE(fetch(b, pages.url("/across")).is_null());
    // A body that never ends is not read beyond the window.
    EXPECT_EQ(fetch(b, pages.url("/endless")), "endless");
    // The server's send fails only once the client has closed the connection, so this shows that
    // the rest was really left unread.
    EXPECT_TRUE(pages.endless_client_left());
}

TEST(UrlTitle, ASlowServerRunsIntoTheTimeBudget) {
    Pages pages;
    // The command's budget is five seconds; a shorter one ends the same way, sooner. The answer
    // must come, and not before the budget ran out.
    auto started = std::chrono::steady_clock::now();
    // Called directly because the command takes no budget. The title has already arrived, but one
    // space every 200 ms fills neither the window nor the announced length, so the budget ends the
    // fetch and the title is not used.
    EXPECT_EQ(commands::fetch_url_title_now(pages.url("/slow"), 400ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
}

}  // namespace
}  // namespace kelmora
