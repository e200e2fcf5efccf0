/*
 * Runs single passes of the scheduled backup on a live backend and checks what each leaves behind:
 * the archive, the stored time, the event for the page and the log lines. A test first stores a
 * BackupConfig, then calls pass(), which returns when the pass is over, so no test waits for a
 * timer. The settings exist twice, in the scheduler's shared copy and in a file of the data
 * folder, and the tests that store a time compare the two.
 */
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json/parse.hpp>

#include "backup/loop.hpp"
#include "backup/time.hpp"
#include "support/fixture.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::TempDir;

class BackupPass : public ::testing::Test {
  protected:
    std::shared_ptr<BackupScheduler> scheduler() { return b.app().state<BackupScheduler>(); }

    // Starts the coroutine on the backend's io context and blocks until it ends; an exception from
    // it is thrown again here. Call it from the test's thread, not from a coroutine of that
    // context, which could end up waiting for itself.
    template <class Awaitable>
    auto run(Awaitable a) {
        return boost::asio::co_spawn(b.runtime().io(), std::move(a), boost::asio::use_future).get();
    }
    // A failed ASSERT leaves only this helper; the calling test runs on with the old settings.
    void configure(BackupConfig c) {
        ASSERT_TRUE(run(write_backup_config(*scheduler(), c)).has_value());
    }
    void pass() {
        auto d = b.data_dir();
        run(run_backup_pass(b.app(), scheduler(), DataPaths::under(d)));
    }
    BackupConfig current() { return run(read_backup_config(*scheduler())); }
    // The pass's own lines; the loop started by the start-up logs its first line at any moment.
    std::vector<std::string> pass_lines() {
        auto lines = logs.messages(kSchedulerLogTarget);
        std::erase(lines, "Backup scheduler started");
        return lines;
    }
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& e : b.shell().emitted()) out.push_back(e.event);
        return out;
    }

    // The order matters: the log capture is built after the backend and destroyed before it, so it
    // may or may not see the start-up lines.
    Backend b;
    TempDir out;
    testing::LogCapture logs;
};

// No stored time means a backup is due at once. With a limit of 1, the archive of 2020 has to make
// way for the new one.
TEST_F(BackupPass, DueArchiveIsMadeRecordedPrunedAndAnnounced) {
    testing::write_raw_zip(out.path() / "kelmora_backup_20200101_000000.zip",
                           {{"kelmora.db", testing::to_bytes("x")}});
    configure({true, out.path().string(), 24, 1, std::nullopt});
    pass();
    auto emitted = b.shell().emitted();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].event, "backup-completed");
    auto payload = boost::json::parse(emitted[0].payload).as_object();
    fs::path made = std::string(payload.at("backupPath").as_string());
    EXPECT_TRUE(fs::exists(made));
    EXPECT_FALSE(fs::exists(out.path() / "kelmora_backup_20200101_000000.zip")) << "pruned to one";

    auto config = current();
    ASSERT_TRUE(config.lastBackupAt);
    EXPECT_TRUE(parse_rfc3339(*config.lastBackupAt));
    EXPECT_EQ(json::to_json(load_backup_config(b.data_dir())), json::to_json(config))
        << "file and shared copy agree";
    EXPECT_EQ(pass_lines(), (std::vector<std::string>{
                                "Scheduled backup starting...",
                                "Scheduled backup completed: Some(\"" + made.string() + "\")"}));

    // Not due again within the interval.
    pass();
    EXPECT_EQ(events().size(), 1u);
}

// Each case has one reason to do nothing: switched off, no folder, or a backup made moments ago
// with an interval of one hour. The interval of 0 in the first two rules out the time as their
// reason.
TEST_F(BackupPass, NothingHappensWhenOffOrWithoutFolderOrNotDue) {
    auto recent = rfc3339_utc(Clock::now());
    for (BackupConfig c : {BackupConfig{false, out.path().string(), 0, 7, std::nullopt},
                           BackupConfig{true, std::nullopt, 0, 7, std::nullopt},
                           BackupConfig{true, out.path().string(), 1, 7, recent}}) {
        configure(c);
        pass();
    }
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(fs::is_empty(out.path()));
    EXPECT_TRUE(pass_lines().empty());
}

// A plain file stands where a parent folder is needed, so the folder cannot be made. The
// unreadable time "garbage" does not stop the pass from trying, and the failure leaves it as it
// was.
TEST_F(BackupPass, FailureIsAnnouncedAndTheTimeStays) {
    testing::write_file_bytes(out.path() / "file", testing::to_bytes("x"));
    configure({true, (out.path() / "file" / "b").string(), 0, 7, "garbage"});
    pass();
    auto emitted = b.shell().emitted();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].event, "backup-failed");
    EXPECT_EQ(emitted[0].payload,
              R"({"error":"Failed to create backup directory: Not a directory"})");
    EXPECT_EQ(current().lastBackupAt, "garbage");
}

TEST_F(BackupPass, StoringTheTimeKeepsChangesMadeMeanwhile) {
    configure({true, out.path().string(), 24, 7, std::nullopt});
    // The page changes the settings while an archive is being made; only the time is added.
    configure({false, "/elsewhere", 3, 2, std::nullopt});
    // The time must be merged into the settings as they are now. Writing back those the pass began
    // with would switch backups on again and undo the new folder, interval and limit.
    ASSERT_TRUE(run(store_last_backup_at(*scheduler(), "2025-01-01T00:00:00+00:00",
                                         OnSaveFailure::KeepShared)));
    EXPECT_EQ(json::to_json(current()),
              json::to_json(BackupConfig{false, "/elsewhere", 3, 2, "2025-01-01T00:00:00+00:00"}));
    EXPECT_EQ(json::to_json(load_backup_config(b.data_dir())), json::to_json(current()));
}

}  // namespace
}  // namespace kelmora::backup
