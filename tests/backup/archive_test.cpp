/*
 * Runs create_backup on throw-away data folders and reads back the zip it leaves, checking which
 * files go in, their order, times and permissions, and what remains after a failure. DataDir
 * supplies the database and the folder paths, the tests add image files, and backup_to hands it
 * all to create_backup. names_in then lists the target folder, so a leftover temporary file or
 * half-made archive shows up as an extra name. Successful archives are examined through their
 * central directory, and in one test the packed database is opened again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "backup/create.hpp"
#include "backup/listing.hpp"
#include "backup/time.hpp"
#include "backup/zip.hpp"
#include "db/database.hpp"
#include "sqlite/query.hpp"
#include "support/fixture.hpp"
#include "support/time_zone.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_central_directory;
using testing::TempDir;
using testing::to_bytes;
using testing::write_file_bytes;

// A data directory with a database holding one marker row and some image files.
struct DataDir {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // three paths below are built from it.
    TempDir tmp;
    fs::path db = tmp.path() / "kelmora.db";
    fs::path images = tmp.path() / "images";
    // Neither picture folder is created here; a test that wants one writes a file into it.
    fs::path logos = tmp.path() / "logos";

    explicit DataDir(bool with_db = true) {
        if (!with_db)
            return;
        // EXPECT and not ASSERT, because googletest's fatal checks cannot be used in a
        // constructor. The connection closes when the constructor ends, before a backup is made.
        auto c = db::init_db(db);
        EXPECT_TRUE(c.has_value());
        EXPECT_TRUE(sqlite::exec(*c, "INSERT INTO settings (key, value) VALUES ('marker', 'kept')")
                        .has_value());
    }
    Result<BackupResult> backup_to(const fs::path& dir) const {
        return create_backup({tmp.path(), db, images, logos, {}}, dir);
    }
};

// Sorted because directory iteration has no fixed order. A missing folder gives an empty list, so
// failure tests need not care whether the target folder was created.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir))
        return out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(CreateBackup, WritesDatabaseThenImagesThenLogosAsDeflateEntries) {
    DataDir d;
    write_file_bytes(d.images / "a.png", to_bytes("image a"));
    write_file_bytes(d.images / "sub" / "b.png", to_bytes("image b"));
    write_file_bytes(d.logos / "l.png", to_bytes("logo"));
    auto out = d.tmp.path() / "out" / "nested";

    auto before = std::chrono::system_clock::now();
    auto r = d.backup_to(out);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_TRUE(r->success);
    EXPECT_EQ(r->message, "Backup completed successfully");
    // Counts a.png, sub/b.png and l.png; the database is not an image.
    EXPECT_EQ(r->imageCount, 3u);

    // Only the archive remains in the folder, named after the UTC time.
    auto files = names_in(out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(*r->backupPath), out / files[0]);
    EXPECT_FALSE(created_at_from_name(files[0]).empty()) << files[0];

    auto central = read_central_directory(*r->backupPath);
    ASSERT_EQ(central.size(), 4u);
    EXPECT_EQ(central[0].name, "kelmora.db");
    // The order inside images/ depends on the directory walk, so these two are sorted first. The
    // database at the front and the logo at the end are fixed positions.
    std::vector<std::string> images{central[1].name, central[2].name};
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"images/a.png", "images/sub/b.png"}));
    EXPECT_EQ(central[3].name, "logos/l.png");

    std::time_t now = std::chrono::system_clock::to_time_t(before);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // A DOS date packs years since 1980, the month from 1 and the day into 7, 4 and 5 bits.
    // tm_year counts from 1900, hence the 80: 5 March 2024 gives (44 << 9) | (3 << 5) | 5 = 22629.
    std::uint16_t today = static_cast<std::uint16_t>(((utc.tm_year - 80) << 9) |
                                                     ((utc.tm_mon + 1) << 5) | utc.tm_mday);
    for (const auto& e : central) {
        EXPECT_EQ(e.method, 8) << e.name;  // Deflate
        EXPECT_EQ(e.dos_time, central[0].dos_time) << "one time for all entries";
        EXPECT_EQ(e.dos_date, today) << e.name;
        // The upper 16 bits hold the Unix file mode. The mask keeps the permission bits, and the
        // top four bits checked next are the file type, octal 10 for a regular file.
        EXPECT_EQ((e.external_attributes >> 16) & 07777, 0644u) << e.name;
        EXPECT_EQ(e.external_attributes >> 28, 010u) << "a regular file";
        EXPECT_FALSE(e.has_zip64_extra) << e.name;
    }

    // The database entry is a real copy of the database.
    auto contents = testing::read_zip_contents(*r->backupPath);
    // Index 0 is the database, as the entry order above established. Create::No makes the open
    // fail if the copy is absent, instead of starting an empty one.
    write_file_bytes(d.tmp.path() / "copy.db", contents[0].second);
    auto copy = sqlite::Connection::open(d.tmp.path() / "copy.db", sqlite::Create::No);
    ASSERT_TRUE(copy.has_value());
    auto value = sqlite::query_row(*copy, "SELECT value FROM settings WHERE key = 'marker'",
                                   [](const sqlite::Row& row) { return row.get<std::string>(0); });
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, "kept");
}

// A backup folder inside images/ or logos/ (chosen before such folders were refused) must not
// put the earlier archives, or the archive being written, into the new one.
TEST(CreateBackup, ArchivesAndTemporaryCopiesInTheWalkedFoldersAreLeftOut) {
    for (const char* folder : {"images", "logos"}) {
        DataDir d;
        write_file_bytes(d.images / "a.png", to_bytes("image a"));
        write_file_bytes(d.logos / "l.png", to_bytes("logo"));
        // The target lies inside a folder that is itself packed, so the new archive is being
        // written within the tree being walked.
        auto out = d.tmp.path() / folder / "backups";
        testing::write_raw_zip(out / "kelmora_backup_20200101_000000.zip",
                               {{"kelmora.db", to_bytes("db")}});
        write_file_bytes(d.images / "_temp_backup_20200101_000000.db", to_bytes("copy"));
        write_file_bytes(d.logos / "_temp_backup_20200101_000000.db-journal", to_bytes("journal"));
        auto r = d.backup_to(out);
        ASSERT_TRUE(r) << r.error().text();
        // Only a.png and l.png count; the old archive, the database copy and its journal do not.
        EXPECT_EQ(r->imageCount, 2u) << folder;
        std::vector<std::string> names;
        for (const auto& e : read_central_directory(*r->backupPath)) names.push_back(e.name);
        // No sorting needed here: each folder gives one file, so the order is fixed.
        EXPECT_EQ(names, (std::vector<std::string>{"kelmora.db", "images/a.png", "logos/l.png"}))
            << folder;
    }
}

TEST(CreateBackup, MissingImageFoldersGiveOnlyTheDatabase) {
    DataDir d;
    auto r = d.backup_to(d.tmp.path() / "b");
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(r->imageCount, 0u);
    auto central = read_central_directory(*r->backupPath);
    ASSERT_EQ(central.size(), 1u);
    EXPECT_EQ(central[0].name, "kelmora.db");
}

TEST(CreateBackup, FolderWithSingleQuoteIsCopiedThroughABoundPath) {
    DataDir d;
    // A single quote would end an SQL string literal early if the path were pasted into the
    // statement.
    auto out = d.tmp.path() / "O'Brien's backups";
    auto r = d.backup_to(out);
    ASSERT_TRUE(r.has_value()) << r.error().text();
    EXPECT_EQ(names_in(out).size(), 1u);
}

TEST(CreateBackup, MissingDatabaseFailsAndLeavesNothing) {
    DataDir d(false);
    auto out = d.tmp.path() / "b";
    auto r = d.backup_to(out);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "Failed to open database for backup: unable to open database file");
    EXPECT_FALSE(fs::exists(d.db)) << "no empty database is created";
    EXPECT_TRUE(names_in(out).empty());
}

TEST(CreateBackup, UnreadableImageFailsAndLeavesNoArchiveOrTemporaryCopy) {
    DataDir d;
    write_file_bytes(d.images / "a.png", to_bytes("a"));
    // Listed as a regular file, but reading it fails even for root.
    fs::create_symlink("/proc/self/mem", d.images / "broken.png");
    auto out = d.tmp.path() / "b";
    auto r = d.backup_to(out);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "Failed to read file: Input/output error");
    EXPECT_TRUE(names_in(out).empty());
}

TEST(CreateBackup, BackupFolderUnderAFileFails) {
    DataDir d;
    write_file_bytes(d.tmp.path() / "file", to_bytes("x"));
    auto r = d.backup_to(d.tmp.path() / "file" / "b");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "Failed to create backup directory: Not a directory");
}

TEST(CreateBackup, TwoRunsInOneSecondLeaveOneArchive) {
    DataDir d;
    auto out = d.tmp.path() / "b";
    // Retry until both runs fall into the same second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt starts without the folder, or archives from an earlier attempt would spoil
        // the count.
        fs::remove_all(out);
        auto first = d.backup_to(out);
        auto second = d.backup_to(out);
        ASSERT_TRUE(first && second);
        // The name has a resolution of one second, so equal paths mean the same second, and the
        // second run must then have replaced the first archive.
        if (first->backupPath != second->backupPath)
            continue;
        EXPECT_EQ(names_in(out).size(), 1u);
        return;
    }
    GTEST_SKIP() << "the clock crossed a second boundary every time";
}

TEST(CreateBackup, EntryTimesAreTheUtcTimeOfTheBackupInAnyZone) {
    // POSIX zone text has its sign reversed: "<+14>-14" is 14 hours ahead of UTC and "<-11>11" is
    // 11 behind. At any hour at least one of them has a local date other than the UTC date, so
    // local time slipping in would show.
    for (const char* zone : {"<+14>-14", "<-11>11", "UTC0"}) {
        SCOPED_TRACE(zone);
        testing::ZoneScope scope(zone);
        DataDir d;
        auto r = d.backup_to(d.tmp.path() / "out");
        ASSERT_TRUE(r.has_value()) << r.error().text();
        // The name carries the UTC time: kelmora_backup_YYYYMMDD_HHMMSS.zip
        auto name = fs::path(*r->backupPath).filename().string();
        std::tm utc{};
        ASSERT_TRUE(strptime(name.c_str(), "kelmora_backup_%Y%m%d_%H%M%S.zip", &utc)) << name;
        // timegm reads the fields as UTC whatever zone is set; mktime would apply the zone under
        // test.
        auto named = timegm(&utc);
        for (const auto& e : read_central_directory(*r->backupPath)) {
            std::tm t{};
            // Undoes the packing: 22629 gives 44 + 80 = 124 for the year, 3 - 1 = 2 for March and
            // 5 for the day. Seconds are stored halved, so 31 is kept as 15 and comes back as 30.
            t.tm_year = (e.dos_date >> 9) + 80;
            t.tm_mon = ((e.dos_date >> 5) & 15) - 1;
            t.tm_mday = e.dos_date & 31;
            t.tm_hour = e.dos_time >> 11;
            t.tm_min = (e.dos_time >> 5) & 63;
            t.tm_sec = (e.dos_time & 31) * 2;
            auto stored = timegm(&t);
            // Four seconds leave room for the two-second steps and for time passing between naming
            // and packing. A zone mistake would be off by at least 11 hours.
            EXPECT_LE(std::abs(static_cast<long>(stored - named)), 4L) << e.name;
        }
    }
}

}  // namespace
}  // namespace kelmora::backup
