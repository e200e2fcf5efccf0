// Backups and restores of a database whose last changes are still in its write-ahead log.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "backup/config.hpp"
#include "backup/restore.hpp"
#include "support/fixture.hpp"
#include "support/killed_writer.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::size_or_zero;
using testing::TempDir;
using testing::to_bytes;
using testing::write_file_bytes;
using testing::write_then_kill;

// The value of a setting in a database file read on its own, without any log beside it.
std::string setting_in_file(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    // This value stays if the file cannot be opened or the query cannot be prepared, so a failed
    // check tells a broken file from a row that is absent.
    std::string value = "<unreadable>";
    // With immutable=1 SQLite takes the file as unchanging and ignores a log next to it, so only
    // what is in the main file counts. The option is read only because SQLITE_OPEN_URI is passed
    // below.
    auto uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            // SQLITE_STATIC makes no copy of the key, which is fine because it outlives the
            // statement.
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            // The column text belongs to the statement, so it is copied into `value` before the
            // finalize below.
            value = sqlite3_step(st) == SQLITE_ROW
                        ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                        : "<missing>";
        }
        // Finalizing null does nothing, so a failed prepare may pass here too. It must come before
        // the close, which refuses while a statement is open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

TEST(WalBackup, ArchiveCarriesChangesStillInTheLog) {
    TempDir tmp;
    Backend b(tmp.path() / "com.kelmora.app");
    ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"last change"})").ok);
    // Without a filled log the test would prove nothing. The Backend stays open because closing
    // the last connection normally folds the log into the database.
    ASSERT_GT(size_or_zero(b.data_dir() / "kelmora.db-wal"), 0u);

    auto made = b.call("create_backup_now");
    ASSERT_TRUE(made.ok) << made;
    fs::path archive = std::string(made.value().at("backupPath").as_string());
    // The entry is unpacked under its own name in another folder, away from the live log.
    auto copy = tmp.path() / "from_archive.db";
    for (auto& [name, bytes] : testing::read_zip_contents(archive))
        if (name == "kelmora.db")
            write_file_bytes(copy, bytes);
    EXPECT_EQ(setting_in_file(copy, "k"), "last change");
}

// A data directory with an archive of "archived", then a process that wrote "current" and died
// before its log was folded into the file.
class WalRestore : public ::testing::Test {
  protected:
    // The callback reports failure by returning false, since ASSERT macros need a function that
    // returns void.
    void SetUp() override {
        write_then_kill(data, [this](Backend& b) {
            if (!b.call("set_setting", R"({"key":"k","value":"archived"})").ok)
                return false;
            auto made = b.call("create_backup_now");
            if (!made.ok)
                return false;
            // The writer is a separate process, so setting `archive` there would not reach the
            // test; the path travels through a file instead.
            write_file_bytes(tmp.path() / "archive_path",
                             to_bytes(made.value().at("backupPath").as_string()));
            // The second key exists only after the archive, so it shows whether later changes leak
            // into a restore.
            return b.call("set_setting", R"({"key":"k","value":"current"})").ok &&
                   b.call("set_setting", R"({"key":"only_after","value":"x"})").ok;
        });
        auto bytes = testing::read_file_bytes(tmp.path() / "archive_path");
        archive = std::string(bytes.begin(), bytes.end());
        ASSERT_GT(size_or_zero(data / "kelmora.db-wal"), 0u);
    }

    void mark_pending(const fs::path& path) {
        PendingRestore marker{path.string(), "2025-01-01T00:00:00+00:00"};
        write_file_bytes(data / "pending_restore.json", to_bytes(pretty_json(marker)));
    }

    TempDir tmp;
    // Initialised from `tmp`, which therefore has to be declared first.
    fs::path data = tmp.path() / "com.kelmora.app";
    fs::path archive;
};

TEST_F(WalRestore, RestoredDatabaseTakesNothingFromTheOldLog) {
    mark_pending(archive);
    Backend b(data);
    // If the old log were replayed over the restored file, this could read "current" again and the
    // later key could reappear.
    EXPECT_EQ(b.call("get_setting", R"({"key":"k"})").json, "\"archived\"");
    EXPECT_EQ(b.call("get_setting", R"({"key":"only_after"})").json, "null");
}

TEST_F(WalRestore, SafetyCopyOfAFailedRestoreHoldsTheLoggedChanges) {
    auto damaged = tmp.path() / "damaged.zip";
    // These bytes are no zip at all, so the restore fails and the current data must stay in use.
    write_file_bytes(damaged, to_bytes("not a zip archive"));
    mark_pending(damaged);
    Backend b(data);
    EXPECT_EQ(b.call("get_setting", R"({"key":"k"})").json, "\"current\"");
    ASSERT_TRUE(fs::exists(data / "_pre_restore_safety.db"));
    // The column is read directly here, so the value has no JSON quotes, unlike the setting
    // fetched through the Backend. Copying only the main file would miss both changes.
    EXPECT_EQ(setting_in_file(data / "_pre_restore_safety.db", "k"), "current");
    EXPECT_EQ(setting_in_file(data / "_pre_restore_safety.db", "only_after"), "x");
}

}  // namespace
}  // namespace kelmora::backup
