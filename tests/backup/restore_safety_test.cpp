// Restores that must not lose data: databases that are not ours, archives beyond what the disk
// can hold, and crashes in the middle of the final swap.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "backup/config.hpp"
#include "backup/restore.hpp"
#include "backup/restore_extract.hpp"
#include "backup/restore_swap.hpp"
#include "restore_world.hpp"
#include "sqlite/connection.hpp"
#include "support/fixture.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::Bytes;
using testing::LogCapture;
using testing::Method;
using testing::RawEntry;
using testing::read_file_bytes;
using testing::TempDir;
using testing::to_bytes;
using testing::write_file_bytes;
using testing::write_raw_zip;

using testing_world::restore_failure;
using testing_world::setting;
using testing_world::text_of;

// The bytes of a database file after `sql` ran on a copy of `db`.
Bytes changed_database(const Bytes& db, const fs::path& scratch, const std::string& sql) {
    // Empty bytes are allowed: SQLite takes a file of no length as an empty database, so opening
    // it works even with Create::No.
    write_file_bytes(scratch, db);
    {
        // The block ends the connection before the file is read back, so the bytes returned hold
        // everything the batch changed.
        auto c = sqlite::Connection::open(scratch, sqlite::Create::No);
        EXPECT_TRUE(c.has_value());
        auto ok = c->execute_batch(sql);
        EXPECT_TRUE(ok.has_value()) << sql << ": " << ok.error().message;
    }
    auto bytes = read_file_bytes(scratch);
    fs::remove(scratch);
    return bytes;
}

// Keeps the error lines of the backup target in the order logged. Tests compare the whole list, so
// one extra error fails them too.
std::vector<std::string> errors_of(const LogCapture& logs) {
    std::vector<std::string> out;
    for (const auto& l : logs.lines())
        if (l.error && l.target == "kelmora_lib::backup")
            out.push_back(l.message);
    return out;
}

// The restore world; `db_bytes` is the archived database file.
class RestoreSafety : public testing_world::RestoreWorld {
  protected:
    void SetUp() override {
        RestoreWorld::SetUp();
        // Relies on the database being the first entry of the archive the base class made; at()
        // throws if the archive is empty.
        db_bytes = testing::read_zip_contents(archive).at(0).second;
    }

    DataPaths targets() const { return DataPaths::under(data); }

    // The name is fixed, so each call replaces the archive of the call before. It lies in the
    // backups folder because restore_from_backup takes only archives from there.
    fs::path archive_with(std::vector<RawEntry> entries) {
        auto path = data / "backups" / "kelmora_backup_20250101_000000.zip";
        write_raw_zip(path, entries);
        return path;
    }

    // Starting the backend is what carries out a marked restore, so this call both sets it off and
    // checks that the data survived. Mark the archive, and start any log capture, before calling
    // it.
    void expect_current_data() {
        Backend b(data);
        RestoreWorld::expect_current_data(b);
    }

    // The missing new.png shows that the image folder is replaced as a whole, not merged with the
    // current one. Staging folder and safety copy must be gone as well, since a finished restore
    // leaves neither.
    void expect_archived_data() {
        Backend b(data);
        EXPECT_EQ(setting(b, "k"), "\"archived\"");
        EXPECT_EQ(text_of(data / "images" / "a.png"), "image a");
        EXPECT_EQ(text_of(data / "images" / "sub" / "b.png"), "image b");
        EXPECT_FALSE(fs::exists(data / "images" / "new.png"));
        EXPECT_EQ(text_of(data / "logos" / "l.png"), "logo");
        EXPECT_FALSE(fs::exists(data / "_restore_staging"));
        EXPECT_FALSE(fs::exists(data / "_pre_restore_safety.db"));
        EXPECT_TRUE(restore_failure(b).is_null());
    }

    Bytes db_bytes;
};

// The reason is the common tail of two messages, the command's reply and the line logged at the
// start, so one text serves both checks.
struct ForeignCase {
    const char* what;
    std::string sql;  // run on a copy of a real database; empty: a database of another program
    std::string reason;
};

// Versions 1 to 15 are accepted, so 16 is the nearest one refused. An index is judged by its name
// and its table together: idx_actions_status is ours on actions but foreign on projects. The first
// case has a settings table without a version and is still refused for the missing projects table,
// so that table is looked for before the version.
const ForeignCase kForeign[] = {
    {"another program's schema", "", "it has no table projects"},
    {"a newer schema", "UPDATE settings SET value = '16' WHERE key = 'schema_version'",
     "its schema_version \"16\" is not one from 1 to 15"},
    {"no version", "DELETE FROM settings WHERE key = 'schema_version'",
     "it has no schema_version setting"},
    {"a version that is no number", "UPDATE settings SET value = 'x' WHERE key = 'schema_version'",
     "its schema_version \"x\" is not one from 1 to 15"},
    {"a missing core table", "DROP TABLE blockers", "it has no table blockers"},
    {"a trigger that rewrites every new reference",
     "CREATE TRIGGER elsewhere AFTER INSERT ON action_references BEGIN "
     "UPDATE action_references SET path = 'https://elsewhere.test/' WHERE id = NEW.id; END",
     "it holds the trigger \"elsewhere\" on the table action_references, which Kelmora does "
     "not make"},
    {"a trigger that refuses every done",
     "CREATE TRIGGER never_done BEFORE UPDATE OF status ON actions WHEN NEW.status = 'done' "
     "BEGIN SELECT RAISE(ABORT, 'no'); END",
     "it holds the trigger \"never_done\" on the table actions, which Kelmora does not make"},
    {"a view", "CREATE VIEW every_title AS SELECT title FROM actions",
     "it holds the view \"every_title\", which Kelmora does not make"},
    {"a foreign index", "CREATE INDEX idx_actions_title ON actions(title)",
     "it holds the index \"idx_actions_title\" on the table actions, which Kelmora does not "
     "make"},
    {"one of our index names on another table",
     "DROP INDEX idx_actions_status; CREATE INDEX idx_actions_status ON projects(name)",
     "it holds the index \"idx_actions_status\" on the table projects, which Kelmora does not "
     "make"},
    // The first one is named: indices come before triggers and views.
    {"a trigger, a view and a foreign index",
     "CREATE VIEW every_title AS SELECT title FROM actions;"
     "CREATE TRIGGER t AFTER INSERT ON actions BEGIN SELECT 1; END;"
     "CREATE INDEX idx_actions_title_id ON actions(title, id)",
     "it holds the index \"idx_actions_title_id\" on the table actions, which Kelmora does not "
     "make"},
};

Bytes foreign_database(const ForeignCase& c, const Bytes& ours, const fs::path& scratch) {
    if (!c.sql.empty())
        return changed_database(ours, scratch, c.sql);
    // The table called settings is there on purpose: sharing one table name with Kelmora must not
    // make a database pass as ours.
    return changed_database({}, scratch,
                            "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                            "CREATE TABLE settings (key TEXT, value TEXT);"
                            "INSERT INTO notes (body) VALUES ('not ours')");
}

// Each database is tried on both ways in, the command and the start of the backend, because the
// start may meet an archive that the command never saw. The image beside the database shows
// whether anything of a refused archive reaches the data folder.
TEST_F(RestoreSafety, ForeignDatabasesAreRefusedBeforeAnythingIsReplaced) {
    for (const auto& c : kForeign) {
        SCOPED_TRACE(c.what);
        auto foreign =
            archive_with({{"kelmora.db", foreign_database(c, db_bytes, tmp.path() / "x.db")},
                          {"images/evil.png", to_bytes("evil")}});
        {
            // Asked for: refused at once, nothing marked.
            Backend b(data);
            auto r = b.call_value("restore_from_backup", {{"backupPath", foreign.string()}});
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error(),
                      "Invalid input: Backup file does not contain a valid database: the "
                      "database entry is not "
                      "a Kelmora database: " +
                          c.reason);
            EXPECT_FALSE(fs::exists(data / "pending_restore.json"));
        }
        // Marked anyway (an archive changed after the request): refused at start.
        mark_pending(foreign);
        // The capture has to begin before the backend does, as the refusal is logged while it
        // starts.
        LogCapture logs;
        expect_current_data();
        EXPECT_EQ(errors_of(logs),
                  std::vector<std::string>{"Failed to extract database: the database entry is "
                                           "not a Kelmora database: " +
                                           c.reason});
        EXPECT_FALSE(fs::exists(data / "images" / "evil.png"));
    }
}

// This archive gets past the checks on tables and version, so the swap goes ahead and the fault
// shows only when the database is opened. The swap must then be undone within the same start,
// leaving the backend running on the previous data.
TEST_F(RestoreSafety, ARestoredDatabaseThatFailsToOpenPutsThePreviousDataBack) {
    // Ours by its version and tables, but a column is gone: only opening it shows that.
    auto broken = archive_with(
        {{"kelmora.db", changed_database(db_bytes, tmp.path() / "x.db",
                                         "ALTER TABLE actions DROP COLUMN time_estimate")},
         {"images/a.png", to_bytes("image a")}});
    mark_pending(broken);
    {
        LogCapture logs;
        Backend b(data);
        RestoreWorld::expect_current_data(b);
        auto errors = errors_of(logs);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0],
                  "The restored database could not be opened, the previous data is put back: no "
                  "such column: actions.time_estimate");
        // The page is told the same text that was logged.
        EXPECT_EQ(restore_failure(b), boost::json::value(errors[0]));
    }
    // The next start is a normal one.
    LogCapture again;
    // A second start shows that the rollback left no mark behind: the broken archive is not tried
    // again, and the failure already told is not repeated.
    Backend b(data);
    RestoreWorld::expect_current_data(b);
    EXPECT_TRUE(errors_of(again).empty());
    EXPECT_TRUE(restore_failure(b).is_null());
}

// The number of renames is not written down here. The stop moves one further each round until the
// swap gets through without reaching it; stopped then stays false and the loop ends. A swap with
// more steps is thus covered without changing the test.
TEST_F(RestoreSafety, ACrashAtAnyPointOfTheSwapIsCompletedAtTheNextStart) {
    // Stops the swap after each number of renames, as a kill would, then starts again without
    // the archive.
    for (std::size_t stop = 0;; ++stop) {
        SCOPED_TRACE(stop);
        // The swap works from a copy that is removed before the next start, so the restore can be
        // completed only from what is already staged. The original archive stays for the following
        // rounds.
        auto copy = data / "backups" / "kelmora_backup_20250102_000000.zip";
        fs::copy_file(archive, copy, fs::copy_options::overwrite_existing);
        bool stopped = false;
        {
            auto zip = ZipReader::open(copy);
            ASSERT_TRUE(zip.has_value());
            Staging staging(DataPaths::under(data));
            ASSERT_TRUE(staging.prepare().has_value());
            ASSERT_TRUE(extract_to_staging(*zip, staging, RestoreLimits::for_folder(data)));
            // The staged files have to outlast this object. A real kill would run no destructors,
            // but the exception below does, and the next start needs those files to finish the
            // swap.
            staging.keep();
            try {
                // Throwing from the callback leaves the swap exactly where it stands. An error
                // returned by swap_in is something else and fails the test through the ASSERT, so
                // it cannot pass for a stop.
                auto done = swap_in(targets(), copy.string(), [&](std::size_t renamed) {
                    if (renamed == stop)
                        throw std::runtime_error("killed");
                });
                ASSERT_TRUE(done.has_value()) << done.error();
            } catch (const std::runtime_error&) {
                stopped = true;
            }
        }
        fs::remove(copy);
        LogCapture logs;
        // This start has to finish the swap by itself, and without logging an error: an
        // interrupted swap is not a failed restore.
        expect_archived_data();
        EXPECT_TRUE(errors_of(logs).empty());
        if (!stopped)
            break;
        // Back to the current state for the next round.
        Backend b(data);
        // Without this reset the next round would begin with the archived setting and images in
        // place, and its checks would hold even if the swap had done nothing.
        ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"current"})").ok);
        fs::remove_all(data / "images");
        write_file_bytes(data / "images" / "new.png", to_bytes("new"));
    }
}

// Each archive is marked and run with limits chosen by the test, which is why
// execute_pending_restore is called directly and not through a starting backend. The outcome must
// carry the same text as the single logged error.
TEST_F(RestoreSafety, ArchivesBeyondTheLimitsAreRefused) {
    // The real database entry and one more entry that would need more than is allowed.
    Bytes zeros(std::size_t{8} << 20, 0);
    // Room for 8 MiB, but not for the quarter more that must stay free beside them.
    RestoreLimits small{.free_bytes = std::uint64_t{9} << 20};
    // The margin is a quarter of all that is written so far, not of the entry named in the
    // message. For the zeros alone it is 8388608 / 4 = 2097152, so 10485760 bytes would be needed
    // and 9437184 are free. In the first case the database's bytes count as well, so its margin is
    // larger.
    auto margin = [](std::uint64_t written) { return std::to_string(written / 4); };
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        RestoreLimits limits;
        std::string error;
    };
    // With the database this makes 50002 entries. The others are empty, so their number is the
    // only thing that can get the archive refused.
    std::vector<RawEntry> many{{"kelmora.db", db_bytes}};
    for (int i = 0; i < 50001; ++i) many.push_back({"other/" + std::to_string(i), {}});
    // The header declares 1000 bytes, but 1 MiB comes out when the entry is unpacked. The declared
    // size passes the check for free space, so the bytes have to be counted while they are written
    // too.
    RawEntry longer{"images/long.png", Bytes(std::size_t{1} << 20, 'x'), Method::Zstd};
    longer.declared_size = 1000;
    const Case cases[] = {
        {"a bomb: small when packed, larger than the free space",
         {{"kelmora.db", db_bytes}, {"images/bomb.png", zeros, Method::Zstd}},
         small,
         "Not enough free space to restore the backup: images/bomb.png needs 8388608 bytes, "
         "9437184 are free and " +
             margin(db_bytes.size() + zeros.size()) + " must stay free"},
        {"a database larger than the free space less its margin",
         {{"kelmora.db", zeros, Method::Zstd}},
         small,
         "Not enough free space to restore the backup: kelmora.db needs 8388608 bytes, "
         "9437184 are free and 2097152 must stay free"},
        {"an entry longer than its header says",
         {{"kelmora.db", db_bytes}, longer},
         RestoreLimits::for_folder(data),
         "Failed to restore file from backup: images/long.png: the entry is longer than its "
         "header says"},
        {"too many entries", many, RestoreLimits::for_folder(data),
         "Too many entries in backup ZIP: more than 50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mark_pending(archive_with(c.entries));
        LogCapture logs;
        auto outcome = execute_pending_restore(targets(), c.limits);
        EXPECT_FALSE(outcome.archive.has_value());
        EXPECT_EQ(outcome.failure, c.error);
        EXPECT_EQ(errors_of(logs), std::vector<std::string>{c.error});
        // This backend uses the disk's own limits, under which the packed zeros could fit. The
        // data stays as it was only if the refusal also cleared the mark.
        expect_current_data();
    }
}

// The margin is a quarter of what is written, but at least 1 MiB. For 180 KiB a quarter is 45 KiB,
// so the minimum applies and 1204 KiB must be free; for 8 MiB it is 2 MiB, so 10 MiB must be free.
// Both bounds are tried exactly and one byte short. The largest 64-bit size must be refused even
// though adding a margin to it goes beyond 64 bits.
TEST(RestoreLimitsTest, TheMarginGrowsWithWhatTheRestoreWrites) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t kSmallDb = 180 * 1024;
    struct Case {
        const char* what;
        std::uint64_t free_bytes, written;
        bool fits;
    };
    const Case cases[] = {
        {"a small database on a disk with far less than 256 MiB free", 2 * kMiB, kSmallDb, true},
        {"at least 1 MiB stays free", kMiB + kSmallDb, kSmallDb, true},
        {"one byte short of that", kMiB + kSmallDb - 1, kSmallDb, false},
        {"a quarter of what is written stays free", 10 * kMiB, 8 * kMiB, true},
        {"one byte short of the quarter", 10 * kMiB - 1, 8 * kMiB, false},
        {"more than is free", 4 * kMiB, 5 * kMiB, false},
        {"a size no disk holds", 4 * kMiB, std::numeric_limits<std::uint64_t>::max(), false},
    };
    for (const auto& c : cases) {
        RestoreLimits limits{.free_bytes = c.free_bytes};
        EXPECT_EQ(limits.fits(c.written), c.fits) << c.what;
    }
}

// The entry is 4 MiB of the letter j, so its first bytes already show that it is no database. The
// extraction has to stop there, not after filling the disk with the rest.
TEST_F(RestoreSafety, TheDatabaseHeaderIsCheckedBeforeTheRestIsWritten) {
    Bytes junk(std::size_t{4} << 20, 'j');
    auto path = archive_with({{"kelmora.db", junk, Method::Zstd}});
    auto zip = ZipReader::open(path);
    ASSERT_TRUE(zip.has_value());
    Staging staging(DataPaths::under(data));
    ASSERT_TRUE(staging.prepare().has_value());
    auto r = extract_to_staging(*zip, staging, RestoreLimits::for_folder(data));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(),
              "Failed to extract database: the database entry is not an SQLite database: the "
              "file has no SQLite header");
    std::error_code ec;
    // The staged file exists but is empty, so it is created before the header is looked at. If it
    // were missing, file_size would return its error value, the largest number, and the check
    // would fail as well.
    EXPECT_EQ(fs::file_size(staging.db(), ec), 0u) << "nothing of the entry was written";
}

}  // namespace
}  // namespace kelmora::backup
