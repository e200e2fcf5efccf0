// The usage-analytics plugin as the page calls it, with batches received by a local HTTPS
// server under a throwaway CA.
#include <thread>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include "shell/plugins/analytics.hpp"
#include "support/fixture.hpp"
#include "support/recording_page.hpp"
#include "support/test_tls.hpp"

namespace kelmora {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpsServer;

constexpr const char* kKey = "A-EU-0123456789";

// A test takes `settings`, changes what it is about and installs the plugin with `use`. After that
// it sends events the way the page does and looks at what the server received.
class Analytics : public ::testing::Test {
  protected:
    // Points the client at the local server and trusts its test certificate authority. With an
    // interval of one hour the timer stays out of the way.
    analytics::ClientSettings settings() {
        analytics::ClientSettings s;
        s.app_key = kKey;
        s.endpoint = server.url("/api/v0/events");
        s.app_version = "1.14.0";
        s.flush_interval = 1h;  // sent when a test flushes
        s.https.ca_file = testing::test_certificates().ca;
        return s;
    }

    // The reference is taken before the pointer is moved into the shell, which owns the plugin
    // from then on. It is valid as long as the shell keeps the plugin.
    shell::plugins::AnalyticsPlugin& use(analytics::ClientSettings s) {
        auto p = shell::plugins::make_analytics_plugin(std::move(s));
        auto& plugin = *p;
        b.shell().plugins().add(std::move(p));
        return plugin;
    }

    // Name and props are pasted into the JSON as they are, so they must need no escaping. Empty
    // `props` leaves the key out, which is not the same as passing "null".
    testing::Reply track(std::string_view name, std::string_view props = "") {
        std::string args = "{\"name\":\"" + std::string(name) + "\"";
        if (!props.empty())
            args += ",\"props\":" + std::string(props);
        return testing::page_call(b.app(), "plugin:aptabase|track_event", args + "}");
    }

    // The event names of every batch the server received, in order.
    std::vector<std::vector<std::string>> batches() const {
        std::vector<std::vector<std::string>> out;
        // Holds every request that arrived, including those the server answered with an error. A
        // batch that was sent twice therefore appears twice.
        for (const auto& r : server.requests()) {
            std::vector<std::string> names;
            auto body = boost::json::parse(r.body);
            for (const auto& e : body.as_array()) names.emplace_back(e.at("eventName").as_string());
            out.push_back(names);
        }
        return out;
    }

    // Atomic because the test changes it while the server's handler reads it. It is declared
    // before the server that uses it, and the back end comes last, so the plugin is gone before
    // the server stops.
    std::atomic<int> status{200};
    // Any status other than 200 and 503 is answered as 400.
    LocalHttpsServer server{[this](const auto&, auto& c) {
        c.send(LocalHttpsServer::response(status == 200   ? "200 OK"
                                          : status == 503 ? "503 Service Unavailable"
                                                          : "400 Bad Request",
                                          ""));
    }};
    testing::Backend b;
};

TEST_F(Analytics, EventsGoOutInBatchesWithKeyPropsAndSystemData) {
    auto& plugin = use(settings());
    // The command answers null once the event is accepted; nothing has been sent at that point.
    ASSERT_EQ(track("app_launched").json, "null");
    ASSERT_TRUE(track("project_created", R"({"type":"active"})").ok);
    ASSERT_TRUE(track("focus_mode_started", R"({"duration_minutes":45})").ok);
    // Together with the three above this makes 28 events, which go out as one batch of 25 and one
    // of 3, in the order they were tracked.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(track("action_created").ok);
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent before the timer or a flush";
    plugin.client().flush(10s);

    auto got = batches();
    ASSERT_EQ(got.size(), 2u) << "at most 25 events per request";
    EXPECT_EQ(got[0].size(), 25u);
    EXPECT_EQ(got[1].size(), 3u);
    EXPECT_EQ(got[0][0], "app_launched");
    EXPECT_EQ(got[0][1], "project_created");
    EXPECT_EQ(got[0][2], "focus_mode_started");

    auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/v0/events");
    EXPECT_EQ(request.headers["app-key"], kKey);
    EXPECT_EQ(request.headers["content-type"], "application/json");
    auto events = boost::json::parse(request.body).as_array();
    // An event tracked without props is sent with an empty object, not with null or a missing key.
    EXPECT_EQ(events[0].at("props"), boost::json::object());
    EXPECT_EQ(events[1].at("props"), boost::json::parse(R"({"type":"active"})"));
    EXPECT_EQ(events[2].at("props"), boost::json::parse(R"({"duration_minutes":45})"));
    const auto& system = events[0].at("systemProps").as_object();
    EXPECT_EQ(system.at("appVersion"), "1.14.0");
    EXPECT_FALSE(system.at("osName").as_string().empty());
    for (const char* key : {"osVersion", "locale", "isDebug", "sdkVersion"})
        EXPECT_TRUE(system.contains(key)) << key;
    std::string session(events[0].at("sessionId").as_string());
    EXPECT_FALSE(session.empty());
    std::string stamp(events[0].at("timestamp").as_string());
    // Ten characters of date, the "T", twelve of time with milliseconds and the "Z" make 24.
    EXPECT_EQ(stamp.size(), 24u) << stamp;  // 2026-12-15T08:30:00.123Z
    EXPECT_EQ(stamp.back(), 'Z');
    // All events of one run of the client share the same session id.
    for (const auto& e : events) EXPECT_EQ(e.at("sessionId"), session.c_str());
    EXPECT_EQ(plugin.client().queued(), 0u);
}

TEST_F(Analytics, WithoutAUsableKeyEventsAreAcceptedAndDropped) {
    // In turn: no key, too few digits, lower-case letters, and letters among the digits.
    for (const char* key : {"", "A-EU-12345", "a-eu-0123456789", "A-EU-01234567xx"}) {
        // A back end of its own for each key, so that only one analytics plugin is installed at a
        // time.
        testing::Backend fresh;
        auto s = settings();
        s.app_key = key;
        auto p = shell::plugins::make_analytics_plugin(s);
        auto& plugin = *p;
        fresh.shell().plugins().add(std::move(p));
        auto r = testing::page_call(fresh.app(), "plugin:aptabase|track_event",
                                    R"({"name":"app_launched"})");
        // The page gets the same answer as with a valid key, so it need not know whether analytics
        // is on.
        EXPECT_EQ(r.json, "null") << key;
        EXPECT_FALSE(plugin.client().enabled()) << key;
        // Flushing and leaving must also work on a client that is switched off, and neither may
        // send anything.
        plugin.client().flush(1s);
        plugin.before_exit();
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Analytics, AFailedSendKeepsTheBatchUpToTheBound) {
    auto s = settings();
    // Six events against a bound of four push out the two oldest, e1 and e2.
    s.max_queued = 4;
    auto& plugin = use(s);
    status = 503;
    for (const char* name : {"e1", "e2", "e3", "e4", "e5", "e6"}) ASSERT_TRUE(track(name).ok);
    EXPECT_EQ(plugin.client().queued(), 4u) << "the oldest events go beyond the bound";
    plugin.client().flush(10s);
    // A 503 counts as a passing failure: the batch goes back to the queue in its old order.
    EXPECT_EQ(plugin.client().queued(), 4u) << "kept across the failed send";
    // The queue is full with e3 to e6, so e7 pushes out e3.
    ASSERT_TRUE(track("e7").ok);
    EXPECT_EQ(plugin.client().queued(), 4u);

    status = 200;
    plugin.client().flush(10s);
    auto got = batches();
    ASSERT_EQ(got.size(), 2u);
    // The first request is the one answered with 503. Three of its events appear again in the
    // second, which went through.
    EXPECT_EQ(got[0], (std::vector<std::string>{"e3", "e4", "e5", "e6"}));
    EXPECT_EQ(got[1], (std::vector<std::string>{"e4", "e5", "e6", "e7"}));
    EXPECT_EQ(plugin.client().queued(), 0u);
}

TEST_F(Analytics, ABatchTheServiceRefusesIsNotSentAgain) {
    auto& plugin = use(settings());
    // Unlike a 503, a 400 says that the batch itself is not wanted. It is dropped, because sending
    // it again would fail the same way.
    status = 400;
    ASSERT_TRUE(track("app_launched").ok);
    plugin.client().flush(10s);
    EXPECT_EQ(plugin.client().queued(), 0u);
    status = 200;
    // The server would now accept, but the queue is empty, so the count stays at one request.
    plugin.client().flush(10s);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Analytics, AnUnreachableServiceKeepsTheEvents) {
    auto s = settings();
    s.endpoint = "https://127.0.0.1:9/api/v0/events";  // nothing listens there
    auto& plugin = use(s);
    ASSERT_TRUE(track("app_launched").ok);
    plugin.client().flush(10s);
    // A connection that cannot be made is treated like the 503: the event stays queued for a later
    // try.
    EXPECT_EQ(plugin.client().queued(), 1u);
}

TEST_F(Analytics, TheTimerAndTheExitSendWithoutAFlush) {
    auto s = settings();
    s.flush_interval = 20ms;
    use(s);
    ASSERT_TRUE(track("app_launched").ok);
    // Waits in steps of 20 ms for up to 10 seconds and stops as soon as a request has arrived.
    for (int i = 0; i < 500 && server.requests().empty(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(batches(), (std::vector<std::vector<std::string>>{{"app_launched"}}));

    testing::Backend other;
    // These settings have the interval of one hour again, so only the exit can send this event.
    auto p = shell::plugins::make_analytics_plugin(settings());
    other.shell().plugins().add(std::move(p));
    ASSERT_TRUE(testing::page_call(other.app(), "plugin:aptabase|track_event",
                                   R"({"name":"ai_assistant_opened"})")
                    .ok);
    other.shell().plugins().before_exit();
    // The server is shared with the first back end, whose batch is already in the list, so the
    // last one is compared.
    EXPECT_EQ(batches().back(), std::vector<std::string>{"ai_assistant_opened"});
}

TEST_F(Analytics, BadArgumentsAreRefused) {
    use(settings());
    // A missing name and an empty one get the same error. Props must be an object, and a flat one:
    // a nested object is refused just like a list.
    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"{}", "invalid args `name` for command plugin:aptabase|track_event: missing or invalid"},
        {R"({"name":""})",
         "invalid args `name` for command plugin:aptabase|track_event: missing or invalid"},
        {R"({"name":"x","props":[1]})",
         "invalid args `props` for command plugin:aptabase|track_event: an object of texts, "
         "numbers and booleans"},
        {R"({"name":"x","props":{"nested":{"a":1}}})",
         "invalid args `props` for command plugin:aptabase|track_event: an object of texts, "
         "numbers and booleans"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::page_call(b.app(), "plugin:aptabase|track_event", c.args).error(),
                  c.error)
            << c.args;
    EXPECT_TRUE(track("x", R"({"a":"t","b":1.5,"c":true})").ok);
    // An explicit null for props is accepted, as if it had been left out.
    EXPECT_TRUE(track("x", "null").ok);
}

TEST(AnalyticsKeys, RegionsOfAppKeys) {
    EXPECT_EQ(analytics::region_endpoint("A-EU-0123456789"),
              "https://eu.aptabase.com/api/v0/events");
    EXPECT_EQ(analytics::region_endpoint("A-US-0123456789"),
              "https://us.aptabase.com/api/v0/events");
    // A well-formed key is not enough for an endpoint: the region must be known too. The key below
    // fails on its form, having nine digits where ten are needed.
    EXPECT_FALSE(analytics::region_endpoint("A-XX-0123456789"));
    EXPECT_FALSE(analytics::region_endpoint("A-EU-012345678"));
    // The form alone is checked here, so an unknown region still passes.
    EXPECT_TRUE(analytics::is_app_key("A-XX-0123456789"));
}

}  // namespace
}  // namespace kelmora
