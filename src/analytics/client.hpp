#pragma once
// The usage-analytics client: events are queued at once with their session and system data and
// sent in batches, on a timer and when asked, from a sender thread of its own.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <boost/json/object.hpp>

#include "net/https.hpp"

namespace kelmora::analytics {

struct ClientSettings {
    std::string app_key;   // "A-EU-0123456789"; empty: events are accepted and dropped
    std::string endpoint;  // empty: the events endpoint of the key's region
    std::string app_version;
    std::chrono::milliseconds flush_interval{60000};
    std::size_t max_queued = 1000;  // the oldest events go first beyond this
    std::size_t batch_size = 25;    // events per request
    net::HttpsOptions https;
};

// What the analytics service expects to know about the running system.
struct SystemProps {
    std::string os_name;
    std::string os_version;
    std::string locale;
    std::string app_version;
};

// The operating system's name and version from os-release, the locale of the messages.
SystemProps read_system_props(std::string app_version);

// One capital letter, a hyphen, a two-letter region, a hyphen and ten digits.
bool is_app_key(std::string_view key);
// The events address of an app key's region; nullopt for a malformed key or an unknown region.
std::optional<std::string> region_endpoint(std::string_view app_key);

class Client {
  public:
    explicit Client(ClientSettings settings);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // False when events are dropped (no usable app key); the reason is in disabled_reason().
    bool enabled() const { return enabled_; }
    const std::string& disabled_reason() const { return disabled_reason_; }

    // Queues one event; never blocks on the network.
    void track(std::string_view name, boost::json::object props);
    // Sends what is queued now and waits for that, at most `timeout`.
    void flush(std::chrono::milliseconds timeout);
    std::size_t queued() const;

  private:
    void run();
    void send_queued();
    // The outcome of one request: sent, to be kept for the next try, or refused for good.
    enum class Sent { ok, retry, refused };
    Sent post(const std::string& body) const;
    std::string session_id(std::chrono::system_clock::time_point now);

    ClientSettings settings_;
    SystemProps system_;
    std::string endpoint_;
    bool enabled_ = false;
    std::string disabled_reason_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable flushed_;
    std::deque<boost::json::object> queue_;
    std::string session_;
    std::chrono::system_clock::time_point last_event_{};
    std::uint64_t flush_requested_ = 0;
    std::uint64_t flush_done_ = 0;
    bool stop_ = false;
    std::thread sender_;
};

}  // namespace kelmora::analytics
