// Many slow page fetches at once: they wait for a few places on the blocking pool and never hold
// the run time's workers, so every other command keeps answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/json/parse.hpp>

#include "command_table.hpp"
#include "support/fixture.hpp"
#include "support/local_http_server.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::LocalHttpServer;

TEST(FetchUrlTitleLoad, SlowFetchesLeaveTheRunTimeFreeAndRunAFewAtATime) {
    Backend b;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int open = 0, most = 0;
    // Holds every page until the test lets them go.
    LocalHttpServer slow([&](const LocalHttpServer::Request&, LocalHttpServer::Connection& c) {
        {
            std::unique_lock lock(m);
            most = std::max(most, ++open);
            while (!release && !c.stopping()) cv.wait_for(lock, std::chrono::milliseconds(50));
            --open;
        }
        std::string body = "<title>Slow</title>";
        c.send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    });
    constexpr int kFetches = 40;
    std::atomic<int> answered{0};
    auto url = "http://127.0.0.1:" + std::to_string(slow.port()) + "/";
    for (int i = 0; i < kFetches; ++i) {
        ipc::Call call{"fetch_url_title", boost::json::object{{"url", url}}, b.app(),
                       ipc::Responder([&](ipc::Answer) { ++answered; })};
        ASSERT_TRUE(invoke_handler(call));
    }
    // Another async command answers while every fetch is still held by the server.
    auto config = b.call("get_backup_config");
    EXPECT_TRUE(config.ok) << config;
    EXPECT_EQ(answered.load(), 0) << "the fetches held the workers until they timed out";
    {
        std::lock_guard lock(m);
        EXPECT_LE(most, 4) << "fetches at once";
        release = true;
    }
    cv.notify_all();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answered < kFetches && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(answered.load(), kFetches);
}

}  // namespace
}  // namespace kelmora
