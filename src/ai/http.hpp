#pragma once
// One HTTP POST over libcurl's multi interface, driven by the run time's Asio loop: a transfer
// waiting on the network holds no thread, and its result goes to its caller when it ends. http
// and https only, redirects included; certificates checked; the Authorization header never
// follows a redirect to another host. Every transfer ends in bounded time: the connection
// attempt after `connect_timeout`, the whole transfer after `transfer_timeout`, and a transfer
// when nothing of use has arrived for `idle_timeout` (the sink tells what is of use).
#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace boost::asio {
class io_context;
}

namespace kelmora::ai::http {

struct Limits {
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds idle_timeout{120'000};
    std::chrono::milliseconds transfer_timeout{600'000};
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

// Gets the body piece by piece, on a thread of the run time, one piece at a time.
using BodySink = std::function<Taken(const Head& head, std::string_view bytes)>;

struct Outcome {
    Head head;
    bool stopped = false;  // the sink ended the transfer
};

// The error is the HTTP client's own text. The arguments must outlive the wait.
boost::asio::awaitable<std::expected<Outcome, std::string>> post(
    boost::asio::io_context& io, const std::string& url, const std::vector<std::string>& headers,
    const std::string& body, const Limits& limits, const BodySink& sink);

}  // namespace kelmora::ai::http
