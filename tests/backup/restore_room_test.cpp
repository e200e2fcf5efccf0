// Restores on a small file system of the test's own: a small database needs only a margin in
// proportion to it, a lack of room is called that, and a restore that fails at the start for
// lack of room keeps the data and tells the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "restore_world.hpp"
#include "support/fixture.hpp"
#include "support/small_disk.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::LogCapture;
using testing::SmallDisk;
using testing_world::restore_failure;
using testing_world::setting;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

class RestoreRoom : public ::testing::Test {
  protected:
    // A database of about 2 MiB, archived with the setting "archived", then changed to "current".
    void SetUp() override {
        KELMORA_NEED_SMALL_DISK(disk);
        {
            Backend b(data);
            std::string bulk(2 * kMiB, 'x');
            ASSERT_TRUE(b.call_value("set_setting", {{"key", "bulk"}, {"value", bulk}}).ok);
            ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"archived"})").ok);
            auto made = b.call("create_backup_now");
            ASSERT_TRUE(made.ok) << made;
            archive = std::string(made.value().at("backupPath").as_string());
            ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"current"})").ok);
        }
        ASSERT_GT(fs::file_size(data / "kelmora.db"), 2 * kMiB);
    }

    testing::Reply request_restore(Backend& b) {
        return b.call_value("restore_from_backup", {{"backupPath", archive.string()}});
    }

    SmallDisk disk{32 * kMiB};
    fs::path data = disk.path() / "com.kelmora.app";
    fs::path archive;
};

TEST_F(RestoreRoom, ASmallDatabaseIsRestoredWithFarLessThan256MiBFree) {
    disk.fill(8 * kMiB);
    {
        Backend b(data);
        auto r = request_restore(b);
        ASSERT_TRUE(r.ok) << r;
    }
    Backend b(data);
    EXPECT_EQ(setting(b, "k"), "\"archived\"");
    EXPECT_TRUE(restore_failure(b).is_null());
}

TEST_F(RestoreRoom, ARestoreRefusedForLackOfRoomSaysSo) {
    disk.fill(512 * 1024);
    Backend b(data);
    auto r = request_restore(b);
    EXPECT_TRUE(
        r.error().starts_with("Not enough free space to restore the backup: kelmora.db "
                              "needs "))
        << r;
    EXPECT_EQ(r.error().find("valid database"), std::string::npos) << "the archive is fine";
    EXPECT_FALSE(fs::exists(data / "pending_restore.json"));
    EXPECT_FALSE(fs::exists(data / "_restore_check.db"));
    disk.free_up();
    auto again = request_restore(b);
    EXPECT_TRUE(again.ok) << again;
}

TEST_F(RestoreRoom, ARestoreThatFailsAtTheStartKeepsTheDataAndTellsThePageOnce) {
    {
        Backend b(data);
        auto r = request_restore(b);
        ASSERT_TRUE(r.ok) << r;
    }
    // Room to start, but not for the safety copy of the database.
    disk.fill(512 * 1024);
    {
        LogCapture logs;
        Backend b(data);
        EXPECT_EQ(setting(b, "k"), "\"current\"");
        std::vector<std::string> errors;
        for (const auto& l : logs.lines())
            if (l.error && l.target == "kelmora_lib::backup")
                errors.push_back(l.message);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with("Failed to create safety backup: ")) << errors[0];
        EXPECT_EQ(restore_failure(b), boost::json::value(errors[0]));
        EXPECT_TRUE(restore_failure(b).is_null()) << "told once";
        for (const char* gone :
             {"pending_restore.json", "_pre_restore_safety.db", "_restore_staging"})
            EXPECT_FALSE(fs::exists(data / gone)) << gone;
    }
    // The next start has nothing to tell.
    disk.free_up();
    Backend b(data);
    EXPECT_EQ(setting(b, "k"), "\"current\"");
    EXPECT_TRUE(restore_failure(b).is_null());
}

}  // namespace
}  // namespace kelmora::backup
