// Every asynchronous command, called many times in a row: no call may leak or drop a reference to
// the shell (a closure destroyed twice does), and every call keeps answering. The sanitizer build
// runs the same test and fails on any use after free.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include <boost/json/serialize.hpp>

#include "command_table.hpp"
#include "ipc/command.hpp"
#include "support/fixture.hpp"
#include "support/local_http_server.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::LocalHttpServer;

constexpr int kRounds = 25;

// A call's coroutine may still be ending after its answer: waits until the count is back.
long settled_owners(const Backend& b, long expected) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (b.shell_owners() > expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return b.shell_owners();
}

TEST(AsyncCommands, ManyCallsInARowKeepTheShellAlive) {
    Backend b;
    LocalHttpServer page([](const LocalHttpServer::Request&, LocalHttpServer::Connection& c) {
        c.send(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 27\r\n"
            "Connection: close\r\n\r\n<title>A page title</title>");
    });
    auto backups = b.data_dir() / "chosen";
    std::filesystem::create_directories(backups);
    b.shell().set_folder_answer(backups);
    auto folder = boost::json::value(backups.string());
    auto config = boost::json::serialize(boost::json::object{{"config",
                                                              {{"enabled", false},
                                                               {"intervalHours", 24},
                                                               {"maxBackups", 3},
                                                               {"backupDir", folder},
                                                               {"lastBackupAt", nullptr}}}});
    auto missing = boost::json::serialize(
        boost::json::object{{"backupPath", (backups / "kelmora_backup_none.zip").string()}});

    const std::string report =
        R"({"input":{"reportType":"daily","startDate":"2026-12-01","endDate":"2026-12-01")";

    // Arguments for each asynchronous command; a new one must be added here.
    const std::map<std::string, std::string> args = {
        {"fetch_url_title", R"({"url":"http://127.0.0.1:)" + std::to_string(page.port()) + "/\"}"},
        {"get_backup_config", "{}"},
        {"set_backup_config", config},
        {"create_backup_now", "{}"},
        {"list_all_backups", "{}"},
        {"restore_from_backup", missing},
        {"delete_backup", missing},
        {"select_backup_directory", "{}"},
        {"save_ai_report", report + R"(,"content":"A day."}})"},
        {"get_ai_report", report + "}}"},
        {"list_ai_reports", R"({"input":{"reportType":"daily","limit":5}})"},
        {"compute_insights", "{}"},
        // No AI service is configured: these answer their error without a request.
        {"ai_generate_report", report + "}}"},
        {"ai_generate_report_stream", report + R"(,"sessionId":"s1"}})"},
        {"ai_generate_insights_stream", R"({"sessionId":"s1"})"},
    };
    for (const auto& spec : command_table()) {
        if (spec.mode != ipc::Mode::Async)
            continue;
        EXPECT_TRUE(args.contains(std::string(spec.name))) << spec.name << " has no arguments";
    }

    auto owners = b.shell_owners();
    for (const auto& [name, json] : args) {
        for (int i = 0; i < kRounds; ++i) {
            auto r = b.call(name, json);
            ASSERT_EQ(settled_owners(b, owners), owners) << name << " call " << i << ": " << r;
        }
    }
    EXPECT_EQ(b.call("select_backup_directory").value(), boost::json::value(backups.string()));
    EXPECT_EQ(b.call("fetch_url_title", args.at("fetch_url_title")).value(),
              boost::json::value("A page title"));
}

}  // namespace
}  // namespace kelmora
