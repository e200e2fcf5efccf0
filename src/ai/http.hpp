#pragma once
// One HTTP POST over libcurl, run on the calling thread (a thread of the blocking pool): http
// and https only, redirects included; certificates checked; the Authorization header never
// follows a redirect to another host. The connection attempt ends after `connect_timeout`, the
// transfer when nothing of use has arrived for `idle_timeout` (the sink tells what is of use).
#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::ai::http {

struct Limits {
    std::chrono::milliseconds connect_timeout{30'000};
    std::chrono::milliseconds idle_timeout{120'000};
};

struct Head {
    long status = 0;
    std::string content_type;
};

// What the sink made of a piece of the body.
enum class Taken {
    Progress,  // something of use: the idle time starts again
    Filler,    // nothing of use (a keep-alive comment): the idle time runs on
    Stop,      // ends the transfer early (not an error)
};

// Gets the body piece by piece.
using BodySink = std::function<Taken(const Head& head, std::string_view bytes)>;

struct Outcome {
    Head head;
    bool stopped = false;  // the sink ended the transfer
};

// The error is the HTTP client's own text.
std::expected<Outcome, std::string> post(const std::string& url,
                                         const std::vector<std::string>& headers,
                                         const std::string& body, const Limits& limits,
                                         const BodySink& sink);

}  // namespace kelmora::ai::http
