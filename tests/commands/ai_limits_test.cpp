// The AI commands against services that never answer or never stop: they hold neither the
// threads the backups need nor unbounded memory, and every call still ends.
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "ai/config.hpp"
#include "support/fake_chat_server.hpp"
#include "support/fixture.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using namespace std::chrono_literals;
using testing::FakeChatServer;

class HostileAiService : public ::testing::Test {
  protected:
    void SetUp() override {
        auto saved = ai::save_ai_config(b.app(), {server->base_url(), "sk-test", "model-h"});
        ASSERT_TRUE(saved) << saved.error();
    }

    // Waits (at most 30 s) until `done` holds; false when it never did.
    template <class F>
    static bool eventually(F done) {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    void start_report_stream(const std::string& session) {
        auto r = b.call_value("ai_generate_report_stream", {{"input",
                                                             {{"reportType", "daily"},
                                                              {"startDate", "2024-05-10"},
                                                              {"endDate", "2024-05-10"},
                                                              {"sessionId", session}}}});
        ASSERT_TRUE(r.ok) << r;
    }

    // The names of the report events of `session` other than its chunks.
    std::vector<std::string> endings_of(const std::string& session) {
        std::vector<std::string> out;
        for (const auto& e : b.shell().emitted()) {
            if (!e.event.starts_with("ai-report-") || e.event == "ai-report-chunk")
                continue;
            if (boost::json::parse(e.payload).at("sessionId").as_string() == session)
                out.push_back(e.event);
        }
        return out;
    }

    testing::Backend b;
    std::optional<FakeChatServer> server{std::in_place};
};

TEST_F(HostileAiService, ABackupAnswersWhileReportStreamsHangOnASilentService) {
    server->script({FakeChatServer::silent()});
    constexpr int kStreams = 16;
    for (int i = 0; i < kStreams; ++i) start_report_stream(cat("s", i));
    // Waiting transfers hold no thread, so none waits for another's turn.
    ASSERT_TRUE(eventually([&] { return server->requests().size() >= kStreams; }));

    // The call itself gives up after 60 s; the silent service holds its transfers for 120 s.
    auto made = b.call("create_backup_now");
    ASSERT_TRUE(made.ok) << made;
    EXPECT_EQ(server->requests().size(), std::size_t{kStreams});

    // The service goes away: every stream ends, each with exactly one error event.
    server.reset();
    for (int i = 0; i < kStreams; ++i) {
        auto session = cat("s", i);
        EXPECT_TRUE(eventually([&] { return !endings_of(session).empty(); })) << session;
        EXPECT_EQ(endings_of(session), std::vector<std::string>{"ai-report-error"}) << session;
    }
}

TEST_F(HostileAiService, EveryOneShotCallFailsAnEndlessAnswerWithTheCap) {
    // The server itself stops after 64 MiB or 30 s.
    server->script({FakeChatServer::endless(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
        R"({"choices":[{"message":{"content":")",
        std::string(64 << 10, 'x'))});
    const std::pair<const char*, const char*> calls[] = {
        {"test_ai_connection", "{}"},
        {"ai_optimize_title", R"({"context":{"title":"t","notes":null,"projectName":null}})"},
        {"ai_optimize_notes", R"({"context":{"title":"t","notes":"n","projectName":null}})"},
        {"ai_optimize_progress",
         R"({"context":{"content":"c","actionTitle":"a","actionNotes":null,"projectName":null,"history":[]}})"},
        {"ai_parse_dump",
         R"({"context":{"text":"t","projects":[],"persons":[],"today":"2025-01-01"}})"},
        {"ai_generate_report", R"({"input":["daily","2024-05-10","2024-05-10"]})"},
    };
    for (const auto& [name, args] : calls) {
        auto r = b.call(name, args);
        EXPECT_NE(r.json.find("the answer of the service is longer than 8 MiB"), std::string::npos)
            << name << ": " << r;
        if (std::string_view(name) == "test_ai_connection")
            EXPECT_EQ(r.value().at("success"), false);
        else
            EXPECT_FALSE(r.ok) << name;
    }
}

TEST_F(HostileAiService, AStreamWithAnEndlessLineEndsWithOneError) {
    server->script({FakeChatServer::endless(
        FakeChatServer::stream_head() + "data: ", std::string(64 << 10, 'x'), 0ms, 64 << 20, 10s)});
    start_report_stream("endless");
    ASSERT_TRUE(eventually([&] { return !endings_of("endless").empty(); }));
    EXPECT_EQ(endings_of("endless"), std::vector<std::string>{"ai-report-error"});
    for (const auto& e : b.shell().emitted()) {
        if (e.event == "ai-report-error") {
            EXPECT_EQ(boost::json::parse(e.payload).at("error"),
                      "流式接收失败: an event-stream line is longer than 1 MiB");
        }
    }
}

}  // namespace
}  // namespace kelmora
