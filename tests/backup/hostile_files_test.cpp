// Files in the backup folder that are not what their names say, and files that interrupted runs
// left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "backup/zip.hpp"
#include "support/fixture.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::TempDir;
using testing::to_bytes;
using testing::write_file_bytes;

TEST(HostileBackupFiles, AFifoNamedLikeAnArchiveIsSkippedWithoutBlocking) {
    Backend b;
    auto folder = b.data_dir() / "backups";
    fs::create_directories(folder);
    auto fifo = folder / "kelmora_backup_20250101_000000.zip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    auto path = boost::json::object{{"backupPath", fifo.string()}};

    // Listing and making a backup (which prunes, and so lists) answer; the FIFO is not listed.
    auto made = b.call("create_backup_now");
    ASSERT_TRUE(made.ok) << made;
    auto listed = b.call("list_all_backups");
    ASSERT_TRUE(listed.ok) << listed;
    ASSERT_EQ(listed.value().as_array().size(), 1u);
    EXPECT_EQ(listed.value().as_array()[0].at("path"), made.value().at("backupPath"));
    for (const char* command : {"get_backup_info", "restore_from_backup"})
        EXPECT_EQ(b.call_value(command, path).error(),
                  "Invalid input: The file is not an archive of the backup folder")
            << command;
    // The reader itself refuses it at once, whoever names it.
    auto opened = ZipReader::open(fifo);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().text, "not a regular file");
    EXPECT_TRUE(fs::exists(fifo)) << "never removed: it is not ours";
}

TEST(HostileBackupFiles, TemporaryFilesOfEarlierRunsAreSweptWhenTheLoopStarts) {
    TempDir tmp;
    auto data = tmp.path() / "com.kelmora.app";
    auto chosen = tmp.path() / "chosen";
    {
        Backend b(data);
        auto r = b.call_value("set_backup_config", {{"config",
                                                     {{"enabled", false},
                                                      {"intervalHours", 24},
                                                      {"maxBackups", 3},
                                                      {"backupDir", chosen.string()},
                                                      {"lastBackupAt", nullptr}}}});
        ASSERT_TRUE(r.ok) << r;
    }
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::vector<fs::path> left, kept;
    for (const auto& dir : {data / "backups", chosen}) {
        for (const char* name :
             {"_temp_backup_20250101_000000.db", "_temp_backup_20250101_000000.zip",
              "_temp_backup_20250101_000000.db-journal", "_temp_backup_20250102_000000.db-journal",
              "_temp_backup_20250101_000000.db-wal", "_temp_backup_20250101_000000.db-shm"})
            left.push_back(dir / name);
        kept.push_back(dir / "_temp_backup_notes.txt");
        kept.push_back(dir / "_temp_backup_20250101_000000.db-journal.txt");
        kept.push_back(dir / "kelmora_backup_20250101_000000.zip");
    }
    for (const auto& p : left) write_file_bytes(p, to_bytes("partial"));
    for (const auto& p : kept) write_file_bytes(p, to_bytes("other"));
    for (const auto& p : left) fs::last_write_time(p, old);
    // One as this run's own backup in progress writes it: its time is after the start. It is
    // there with that time before the backend starts, so the sweep always sees it (a file
    // written after the start could be seen before its time is set, with a time of the coarser
    // file clock that lies before the sweep's bound).
    auto current = chosen / "_temp_backup_29990101_000000.db";
    auto current_journal = chosen / "_temp_backup_29990101_000000.db-journal";
    for (const auto& p : {current, current_journal}) {
        write_file_bytes(p, to_bytes("in progress"));
        fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::hours(1));
    }

    Backend b(data);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto any_left = [&] {
        return std::any_of(left.begin(), left.end(),
                           [](const fs::path& p) { return fs::exists(p); });
    };
    while (any_left() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const auto& p : left) EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(current));
    EXPECT_TRUE(fs::exists(current_journal));
}

}  // namespace
}  // namespace kelmora::backup
