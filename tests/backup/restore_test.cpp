/*
 * Each test leaves a marker file naming an archive in the data folder, constructs a Backend on
 * that folder and checks which state it serves. A good archive must replace the database and the
 * image folders, while a refused one must change neither and must report one reason. The restore
 * runs during construction of the Backend, so the marker has to be written and any LogCapture
 * created before it. The reason for a refusal can be taken only once, which is why the helper that
 * reads it also checks that the second read is null.
 */
#include <gtest/gtest.h>

#include "backup/config.hpp"
#include "backup/listing.hpp"
#include "backup/restore.hpp"
#include "restore_world.hpp"
#include "support/fixture.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::Bytes;
using testing::LogCapture;
using testing::Method;
using testing::read_file_bytes;
using testing::TempDir;
using testing::to_bytes;
using testing::write_file_bytes;
using testing::write_raw_zip;

using testing_world::restore_failure;
using testing_world::setting;
using testing_world::text_of;

// Adds the checks for a refused start to the shared starting state, so each refusal test only
// supplies a bad archive or marker and compares the returned error text.
class Restore : public testing_world::RestoreWorld {
  protected:
    // After a refused restore everything made after the archive is still there.
    void expect_current_data(Backend& b) {
        // The base version is named explicitly because an unqualified call would find this method
        // again and recurse without end.
        RestoreWorld::expect_current_data(b);
        // The marker must go even after a refusal, or the next start would find the same restore
        // pending again.
        EXPECT_FALSE(fs::exists(data / "pending_restore.json"));
    }

    // Starts the program on the pending restore, which must be refused with one logged error;
    // the page is told the same reason, once.
    std::string start_expecting_refusal() {
        // Capture starts before the Backend exists because the error is logged while it is being
        // constructed.
        LogCapture logs;
        Backend b(data);
        expect_current_data(b);
        std::vector<std::string> errors;
        // Both the error flag and the target are checked, so progress lines of the restore and
        // errors of other parts do not count.
        for (const auto& l : logs.lines())
            if (l.error && l.target == "kelmora_lib::backup")
                errors.push_back(l.message);
        EXPECT_EQ(errors.size(), 1u);
        // EXPECT_EQ does not stop the function, so the empty case must leave here before errors[0]
        // is read.
        if (errors.empty())
            return "";
        // The first call returns the logged text and uses it up, so the second call must give
        // null.
        EXPECT_EQ(restore_failure(b), boost::json::value(errors[0]));
        EXPECT_TRUE(restore_failure(b).is_null());
        return errors[0];
    }
};

TEST_F(Restore, PendingRestoreIsAppliedAtStartBeforeTheDatabaseOpens) {
    {
        // The inner scope destroys this Backend before a second one opens the same folder, which
        // stands for the restart.
        Backend b(data);
        auto r = b.call_value("restore_from_backup", {{"backupPath", archive.string()}});
        ASSERT_TRUE(r.ok) << r;
        EXPECT_EQ(
            r.json,
            R"({"success":true,"message":"Restore marked as pending. Restart the app to complete the restore."})");
        auto marker = text_of(data / "pending_restore.json");
        // The request time varies from run to run, so only the fixed text before and after it is
        // compared.
        EXPECT_TRUE(marker.starts_with("{\n  \"backup_path\": \"" + archive.string() +
                                       "\",\n  \"requested_at\": \""))
            << marker;
        EXPECT_TRUE(marker.ends_with("\"\n}"));
        EXPECT_EQ(setting(b, "k"), "\"current\"") << "nothing changes before the restart";
    }
    LogCapture logs;
    Backend b(data);
    EXPECT_EQ(setting(b, "k"), "\"archived\"");
    EXPECT_EQ(text_of(data / "images" / "a.png"), "image a");
    EXPECT_EQ(text_of(data / "images" / "sub" / "b.png"), "image b");
    // The file made after the archive must disappear: the restore replaces the folder and does not
    // merge the archive into it.
    EXPECT_FALSE(fs::exists(data / "images" / "new.png"));
    EXPECT_EQ(text_of(data / "logos" / "l.png"), "logo");
    for (const char* gone : {"pending_restore.json", "_pre_restore_safety.db", "_restore_staging"})
        EXPECT_FALSE(fs::exists(data / gone)) << gone;
    // The whole sequence is checked, with the safety copy reported between finding the marker and
    // completing the restore.
    auto lines = logs.messages("kelmora_lib::backup");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Found pending restore, executing...");
    EXPECT_EQ(lines[1], "Created safety backup at " + (data / "_pre_restore_safety.db").string());
    EXPECT_EQ(lines[2], "Restore completed successfully from: " + archive.string());
    EXPECT_TRUE(restore_failure(b).is_null()) << "a restore that worked needs no word";
}

TEST_F(Restore, DamagedDatabaseEntryLeavesTheDataIntact) {
    // Flip bytes inside the compressed database entry; the central directory stays readable.
    auto bytes = read_file_bytes(archive);
    for (std::size_t i = 200; i < 400; ++i) bytes[i] ^= 0x5A;
    write_file_bytes(archive, bytes);
    // The archive must still be recognised at this point, so that the later refusal comes from
    // reading the database entry and not from opening the file.
    ASSERT_TRUE(backup_info(archive).has_value());
    mark_pending(archive);
    auto error = start_expecting_refusal();
    EXPECT_TRUE(error.starts_with("Failed to extract database: Failed to read DB from ZIP: "))
        << error;
    EXPECT_TRUE(fs::exists(data / "_pre_restore_safety.db"))
        << "the safety copy is kept after a failure";
}

TEST_F(Restore, NonDatabaseEntryLeavesTheDataIntact) {
    auto fake = data / "backups" / "kelmora_backup_20250101_000000.zip";
    // Text without the SQLite header and an entry of zero bytes must both end in the same message.
    for (const char* content : {"plain text, no database", ""}) {
        write_raw_zip(fake, {{"kelmora.db", to_bytes(content)}, {"images/x.png", to_bytes("x")}});
        // Every refused start removes the marker, so each round has to write a new one.
        mark_pending(fake);
        EXPECT_EQ(start_expecting_refusal(),
                  "Failed to extract database: the database entry is not an SQLite database: "
                  "the file has no SQLite header");
    }
}

TEST_F(Restore, HostileEntryNamesLeaveTheDataIntact) {
    auto real = testing::read_zip_contents(archive);
    // The database bytes are taken by position below, so the order of the entries is confirmed
    // first.
    ASSERT_EQ(real[0].first, "kelmora.db");
    auto outside = tmp.path() / "escaped.png";
    // The names cover parent steps, absolute paths, a drive letter and backslashes. From the data
    // folder, images/../../escaped.png goes up two levels and lands on `outside`, while
    // images/../kelmora.db stays in the data folder but would hit the live database. In the last
    // two, what follows the folder prefix is itself an absolute path, and joining that to a
    // std::filesystem path discards the left side.
    const std::string hostile[] = {"images/../../escaped.png",
                                   "images/../kelmora.db",
                                   outside.string(),
                                   "logos/C:/x.png",
                                   "images/a\\..\\..\\x.png",
                                   "../outside.png",
                                   "logos/" + outside.string(),
                                   "images/" + outside.string()};
    for (const auto& name : hostile) {
        auto evil = data / "backups" / "kelmora_backup_20250101_000000.zip";
        // The bad name comes last, behind a genuine database and a harmless image, so a restore
        // that put entries in place as it met them would leave ok.png behind.
        write_raw_zip(evil, {{"kelmora.db", real[0].second},
                             {"images/ok.png", to_bytes("ok")},
                             {name, to_bytes("evil")}});
        mark_pending(evil);
        EXPECT_EQ(start_expecting_refusal(), "Unsafe entry name in backup ZIP: " + name);
        EXPECT_FALSE(fs::exists(data / "images" / "ok.png")) << name;
        EXPECT_FALSE(fs::exists(outside)) << name;
        EXPECT_FALSE(fs::exists(data / "outside.png"));
    }
}

TEST_F(Restore, ReadsBzip2XzAndZstdEntries) {
    auto real = testing::read_zip_contents(archive);
    auto packed = data / "backups" / "kelmora_backup_20250101_000000.zip";
    // Each entry uses a different method, so failing to decode any one of them breaks a separate
    // check below.
    write_raw_zip(packed, {{"kelmora.db", real[0].second, Method::Xz},
                           {"images/a.png", to_bytes("bzip2 image"), Method::Bzip2},
                           {"logos/z.png", to_bytes("zstd logo"), Method::Zstd}});
    auto info = backup_info(packed);
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->isValid);
    // The count takes in both folders: one file under images and one under logos.
    EXPECT_EQ(info->imageCount, 2u);
    mark_pending(packed);

    Backend b(data);
    EXPECT_EQ(setting(b, "k"), "\"archived\"");
    EXPECT_EQ(text_of(data / "images" / "a.png"), "bzip2 image");
    EXPECT_EQ(text_of(data / "logos" / "z.png"), "zstd logo");
    // The current logo is not in this archive, so it must not survive the restore.
    EXPECT_FALSE(fs::exists(data / "logos" / "l.png"));
}

TEST_F(Restore, DatabaseOnlyArchiveEmptiesTheImageFolders) {
    auto real = testing::read_zip_contents(archive);
    auto only_db = data / "backups" / "kelmora_backup_20250101_000000.zip";
    write_raw_zip(only_db, {{"kelmora.db", real[0].second}});
    mark_pending(only_db);
    Backend b(data);
    EXPECT_EQ(setting(b, "k"), "\"archived\"");
    // is_empty throws for a missing path, so both folders must exist as well as hold nothing.
    EXPECT_TRUE(fs::is_empty(data / "images"));
    EXPECT_TRUE(fs::is_empty(data / "logos"));
}

TEST_F(Restore, UnusableMarkersAreRemovedAndLogged) {
    // `error` is only a prefix, which leaves room for the parser's own detail after the first
    // message. A path of the wrong type and a document that is not an object share one message.
    struct Case {
        std::string marker;
        std::string error;
    } cases[] = {
        {"{not json", "Failed to parse pending_restore.json: "},
        {R"({"backup_path": 5})", "No backup_path in pending_restore.json"},
        {"[]", "No backup_path in pending_restore.json"},
        {R"({"backup_path": "/nowhere/kelmora_backup_x.zip"})",
         "Backup file not found: /nowhere/kelmora_backup_x.zip"},
    };
    for (const auto& c : cases) {
        // The text is written directly because mark_pending can only produce well-formed markers.
        write_file_bytes(data / "pending_restore.json", to_bytes(c.marker));
        auto error = start_expecting_refusal();
        EXPECT_TRUE(error.starts_with(c.error)) << c.marker << ": " << error;
    }
}

TEST(RestoreStart, NoMarkerTouchesNothing) {
    LogCapture logs;
    Backend b;
    EXPECT_TRUE(logs.messages("kelmora_lib::backup").empty());
    EXPECT_TRUE(restore_failure(b).is_null());
}

TEST(RestoreStart, FirstStartWithoutDatabaseTakesTheArchive) {
    TempDir tmp;
    fs::path archive;
    {
        // This Backend only produces the archive, which is copied to a folder the test owns before
        // the scope ends.
        Backend b;
        ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"archived"})").ok);
        archive = tmp.path() / "kelmora_backup_20250101_000000.zip";
        auto made = b.call("create_backup_now");
        ASSERT_TRUE(made.ok) << made;
        fs::copy_file(std::string(made.value().at("backupPath").as_string()), archive);
    }
    auto data = tmp.path() / "fresh";
    // The folder holds no database, so there is nothing to make a safety copy of.
    fs::create_directories(data);
    write_file_bytes(
        data / "pending_restore.json",
        to_bytes(pretty_json(PendingRestore{archive.string(), "2025-01-01T00:00:00+00:00"})));
    LogCapture logs;
    Backend b(data);
    EXPECT_EQ(setting(b, "k"), "\"archived\"");
    EXPECT_FALSE(fs::exists(data / "_pre_restore_safety.db"));
    // One line fewer than in a restore over existing data, since no safety copy is reported.
    EXPECT_EQ(logs.messages("kelmora_lib::backup").size(), 2u);
}

}  // namespace
}  // namespace kelmora::backup
