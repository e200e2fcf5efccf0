// A process killed right after its writes were answered: nothing it committed is lost, though
// the changes may still sit in the write-ahead log rather than the database file.
#include <gtest/gtest.h>

#include "support/fixture.hpp"
#include "support/killed_writer.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::size_or_zero;
using testing::TempDir;
using testing::write_then_kill;

TEST(Crash, CommittedWritesSurviveAKillBeforeTheCheckpoint) {
    TempDir tmp;
    auto data = tmp.path() / "com.kelmora.app";
    write_then_kill(data, [](Backend& b) {
        bool ok = b.call("set_setting", R"({"key":"k","value":"written"})").ok;
        ok = ok && b.call("create_action", R"({"input":{"title":"kept"}})").ok;
        auto added = b.call("create_action", R"({"input":{"title":"finished"}})");
        ok = ok && added.ok;
        if (ok) {
            auto id = added.value().at("id").as_int64();
            ok = b.call_value("change_action_status", {{"id", id}, {"input", {{"status", "done"}}}})
                     .ok;
        }
        return ok;
    });
    EXPECT_GT(size_or_zero(data / "kelmora.db-wal"), 0u)
        << "the writes were still in the log when the process died";

    Backend b(data);
    EXPECT_EQ(b.call("get_setting", R"({"key":"k"})").json, "\"written\"");
    auto listed = b.call("list_actions", R"({"filter":null})");
    ASSERT_TRUE(listed.ok) << listed;
    auto actions = listed.value().as_array();
    ASSERT_EQ(actions.size(), 2u);
    std::map<std::string, std::string> status;
    for (const auto& a : actions)
        status[std::string(a.at("title").as_string())] = std::string(a.at("status").as_string());
    EXPECT_EQ(status["kept"], "inbox");
    EXPECT_EQ(status["finished"], "done");
}

}  // namespace
}  // namespace kelmora
