/*
 * Checks the app key, queues usage events and posts them as JSON batches from one sender thread.
 * The constructor either settles the endpoint and starts the thread or leaves the client disabled,
 * and then `track` and `flush` return at once. `run` sleeps until the interval passes, a flush is
 * asked for or the client stops, and drains the queue through `send_queued` and `post`. The mutex
 * guards the queue, the session and the flush counters; it is released during a request, so
 * `track` does not wait for the network.
 */
#include "analytics/client.hpp"

#include <cstdio>
#include <ctime>
#include <random>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "log.hpp"
#include "base/system_info.hpp"
#include "util.hpp"

namespace kelmora::analytics {

namespace {

constexpr std::string_view kTarget = "kelmora_lib::analytics";
// A session ends after this long without an event.
constexpr auto kSessionIdle = std::chrono::hours(1);

// RFC 3339 in UTC with milliseconds.
std::string timestamp(std::chrono::system_clock::time_point t) {
    // Split into whole seconds and a remainder: 1500 ms gives 1970-01-01T00:00:01.500Z.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return buf;
}

bool is_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    // The loop lets an empty string through, so it is turned down here.
    return !s.empty();
}

}  // namespace

SystemProps read_system_props(std::string app_version) {
    auto os = os_release();
    return SystemProps{std::move(os.name), std::move(os.version), messages_locale().value_or(""),
                       std::move(app_version)};
}

bool is_app_key(std::string_view key) {
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    // The length comes first, which keeps the indexes after it in range: 1 + 1 + 2 + 1 + 10 = 15
    // characters.
    return key.size() == 15 && upper(key[0]) && key[1] == '-' && upper(key[2]) && upper(key[3]) &&
           key[4] == '-' && is_digits(key.substr(5));
}

std::optional<std::string> region_endpoint(std::string_view key) {
    if (!is_app_key(key))
        return std::nullopt;
    auto region = key.substr(2, 2);
    if (region == "EU")
        return std::string("https://eu.aptabase.com/api/v0/events");
    if (region == "US")
        return std::string("https://us.aptabase.com/api/v0/events");
    return std::nullopt;
}

Client::Client(ClientSettings settings)
    : settings_(std::move(settings)), system_(read_system_props(settings_.app_version)) {
    if (settings_.app_key.empty()) {
        disabled_reason_ = "no app key is set";
        return;
    }
    if (!is_app_key(settings_.app_key)) {
        disabled_reason_ = "the app key is not of the form A-EU-0123456789";
    } else if (!settings_.endpoint.empty()) {
        // A configured endpoint goes before the region, so a well-formed key of an unknown region
        // works with it.
        endpoint_ = settings_.endpoint;
    } else if (auto region = region_endpoint(settings_.app_key)) {
        endpoint_ = *region;
    } else {
        disabled_reason_ = "the app key's region has no known endpoint and none is set";
    }
    // The endpoint is still empty exactly when a branch above has set a reason.
    if (endpoint_.empty()) {
        log::error(kTarget, cat("usage analytics are off: ", disabled_reason_));
        return;
    }
    // With 0 every batch would stay empty and `send_queued` would return without sending.
    if (settings_.batch_size == 0)
        settings_.batch_size = 1;
    enabled_ = true;
    // Started last: the thread reads the endpoint and the settings without the lock, so they must
    // not change from here on.
    sender_ = std::thread([this] { run(); });
}

Client::~Client() {
    {
        // Set under the lock, so that the sender cannot miss it between testing its condition and
        // falling asleep. A waiting sender leaves without another pass, and what is still queued
        // is lost unless `flush` ran before; a pass under way is finished before the join returns.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (sender_.joinable())
        sender_.join();
}

// Call with the mutex held. The hour counts from the latest event, not from the session's start:
// events at 10:00, 10:50 and 11:40 share a session, one at 12:41 begins another.
std::string Client::session_id(std::chrono::system_clock::time_point now) {
    if (session_.empty() || now - last_event_ > kSessionIdle) {
        // Seconds since the epoch and eight random digits, unique enough for one user.
        static thread_local std::mt19937_64 rng{std::random_device{}()};
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch());
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08llu",
                      static_cast<unsigned long long>(rng() % 100000000));
        session_ = cat(static_cast<long long>(seconds.count()), digits);
    }
    last_event_ = now;
    return session_;
}

void Client::track(std::string_view name, boost::json::object props) {
    if (!enabled_)
        return;
    auto now = std::chrono::system_clock::now();
    boost::json::object event;
    std::lock_guard lock(mutex_);
    event["timestamp"] = timestamp(now);
    event["sessionId"] = session_id(now);
    event["eventName"] = name;
    event["systemProps"] = {
        {"isDebug", false},
        {"osName", system_.os_name},
        {"osVersion", system_.os_version},
        {"locale", system_.locale},
        {"appVersion", system_.app_version},
        {"appBuildNumber", ""},
        {"sdkVersion", cat("kelmora@", system_.app_version)},
    };
    event["props"] = std::move(props);
    // Adding before trimming lets a new event push out the oldest; a bound of 0 keeps none.
    queue_.push_back(std::move(event));
    while (queue_.size() > settings_.max_queued) queue_.pop_front();
}

std::size_t Client::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void Client::flush(std::chrono::milliseconds timeout) {
    if (!enabled_)
        return;
    std::unique_lock lock(mutex_);
    // Each call waits for a pass that began after its own number was given out. The return does
    // not prove delivery: the time may have run out, or the request may have failed.
    auto wanted = ++flush_requested_;
    wake_.notify_all();
    flushed_.wait_for(lock, timeout, [&] { return flush_done_ >= wanted || stop_; });
}

void Client::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The result is not needed: a timeout means the periodic pass, a true condition a flush or
        // the stop. A flush asked for during a pass leaves the counters unequal, so the next wait
        // ends at once.
        wake_.wait_for(lock, settings_.flush_interval,
                       [&] { return stop_ || flush_requested_ != flush_done_; });
        if (stop_)
            break;
        // Noted before draining: if request 3 arrives while 2 is served, `flush_done_` becomes 2
        // and request 3 gets a pass of its own.
        auto serving = flush_requested_;
        lock.unlock();
        send_queued();
        lock.lock();
        flush_done_ = serving;
        flushed_.notify_all();
    }
}

// Call without the mutex, which is taken here for each batch. With 60 events queued and a batch
// size of 25, the requests carry 25, 25 and 10.
void Client::send_queued() {
    for (;;) {
        boost::json::array batch;
        {
            std::lock_guard lock(mutex_);
            while (!queue_.empty() && batch.size() < settings_.batch_size) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        if (batch.empty())
            return;
        auto sent = post(boost::json::serialize(batch));
        if (sent == Sent::ok)
            continue;
        if (sent == Sent::refused) {
            log::error(kTarget, cat("the analytics service refused ", batch.size(), " events"));
            // The batch is dropped, so it does not hold up the events behind it.
            continue;
        }
        // Kept for the next try, in order, within the bound (the oldest go first).
        std::lock_guard lock(mutex_);
        // Walked backwards because each event goes to the front: A, B, C return as C, B, A and
        // stand in their old order, ahead of events tracked meanwhile.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it)
            queue_.push_front(std::move(it->as_object()));
        while (queue_.size() > settings_.max_queued) queue_.pop_front();
        // Ends the pass; going on would repeat the same batch at once against a service in
        // trouble.
        return;
    }
}

Client::Sent Client::post(const std::string& body) const {
    // A copy, so that the default timeout does not alter the settings.
    auto https = settings_.https;
    if (https.timeout_ms == 0)
        https.timeout_ms = 15000;
    auto response = net::https_post(
        endpoint_, {"Content-Type: application/json", cat("App-Key: ", settings_.app_key)}, body,
        https);
    if (!response) {
        log::error(kTarget, cat("sending analytics events failed: ", response.error()));
        return Sent::retry;
    }
    if (response->status >= 200 && response->status < 300)
        return Sent::ok;
    // The service's own trouble passes; a request it rejects would be rejected again.
    if (response->status >= 500 || response->status == 429 || response->status == 408)
        return Sent::retry;
    // Any other status ends here, a 302 as much as a 400.
    return Sent::refused;
}

}  // namespace kelmora::analytics
