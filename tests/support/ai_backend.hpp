#pragma once
// A backend whose AI settings point at a fake chat-completions service, with the events of its
// streams.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "support/fake_chat_server.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

struct AiEvent {
    std::string name;
    boost::json::value payload;
    std::string json;  // the payload as sent
};

class AiBackend {
  public:
    AiBackend() { configure(server.base_url(), "sk-test", "gpt-test"); }

    void configure(std::string_view url, std::string_view key, std::string_view model) {
        boost::json::value args = {
            {"config", {{"apiUrl", url}, {"apiKey", key}, {"modelName", model}}}};
        auto r = b.call_value("set_ai_config", args);
        EXPECT_TRUE(r.ok) << r;
    }
    // The events whose names begin with `prefix`, in the order sent.
    std::vector<AiEvent> events(std::string_view prefix) {
        std::vector<AiEvent> out;
        for (const auto& e : b.shell().emitted())
            if (e.event.starts_with(prefix))
                out.push_back({e.event, boost::json::parse(e.payload), e.payload});
        return out;
    }
    // The events from position `from` on (of those named with `prefix`), once one of them is
    // named `terminal_a` or `terminal_b`.
    std::vector<AiEvent> events_until(std::string_view prefix, std::string_view terminal_a,
                                      std::string_view terminal_b, std::size_t from = 0) {
        auto since = [&] {
            auto got = events(prefix);
            got.erase(got.begin(), got.begin() + static_cast<long>(std::min(from, got.size())));
            return got;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            auto got = since();
            for (const auto& e : got)
                if (e.name == terminal_a || e.name == terminal_b)
                    return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no terminal event";
        return since();
    }

    Backend b;
    FakeChatServer server;
};

}  // namespace kelmora::testing
