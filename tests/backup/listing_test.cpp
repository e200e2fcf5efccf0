/*
 * Checks how the archives of a backup folder are described, ordered and pruned. The tests write
 * small ZIP files into a temporary folder, run backup_info, list_backups or prune_old_backups on
 * it and compare the outcome with names and messages written out in full. An archive's time comes
 * from the digits in its name, so a test gives an archive its age by naming it. The pruning tests
 * look at the folder again through list_backups, so they also rely on its newest-first order.
 */
#include <gtest/gtest.h>

#include "backup/listing.hpp"
#include "json/writer.hpp"
#include "support/fixture.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::Method;
using testing::RawEntry;
using testing::TempDir;
using testing::to_bytes;
using testing::write_raw_zip;

// An entry called kelmora.db is enough for isValid. Its two bytes are no database, so a listing
// that began to open the entry would break the tests using this helper.
void valid_archive(const fs::path& path) {
    write_raw_zip(path, {{"kelmora.db", to_bytes("db")}});
}

std::vector<std::string> filenames(const std::vector<BackupInfo>& list) {
    std::vector<std::string> out;
    for (const auto& i : list) out.push_back(i.filename);
    return out;
}

// The count of 2 is images/a.png and logos/b.png: images/sub/ is a folder entry and other.txt lies
// outside both folders. The time 20250314_093012 is taken as UTC and becomes
// 2025-03-14T09:30:12+00:00. Comparing the whole JSON text also fixes the names and order of the
// fields.
TEST(BackupInfo, CountsImageAndLogoFilesButNotFolders) {
    TempDir t;
    auto path = t.path() / "kelmora_backup_20250314_093012.zip";
    write_raw_zip(path, {{"kelmora.db", to_bytes("db")},
                         {"images/a.png", to_bytes("a")},
                         {"images/sub/", {}},
                         {"logos/b.png", to_bytes("b"), Method::Bzip2},
                         {"other.txt", to_bytes("o")}});
    auto info = backup_info(path);
    ASSERT_TRUE(info.has_value()) << info.error().text();
    EXPECT_EQ(
        json::to_json(*info),
        "{\"filename\":\"kelmora_backup_20250314_093012.zip\",\"path\":\"" + path.string() +
            "\",\"size\":" + std::to_string(fs::file_size(path)) +
            ",\"createdAt\":\"2025-03-14T09:30:12+00:00\",\"imageCount\":2,\"isValid\":true}");
}

// The entry name must match in full, so kelmora.db.bak does not make the archive valid. A file
// name without a time gives an empty createdAt, not an error, and images are counted even in an
// invalid archive.
TEST(BackupInfo, ArchiveWithoutDatabaseIsInvalid) {
    TempDir t;
    auto path = t.path() / "copy.zip";
    write_raw_zip(path, {{"images/a.png", to_bytes("a")}, {"kelmora.db.bak", to_bytes("x")}});
    auto info = backup_info(path);
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->isValid);
    EXPECT_EQ(info->createdAt, "");
    EXPECT_EQ(info->imageCount, 1u);
}

TEST(BackupInfo, Errors) {
    TempDir t;
    testing::write_file_bytes(t.path() / "junk.zip", to_bytes("this is no zip archive at all"));
    auto missing = backup_info(t.path() / "missing.zip");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().text(), "Failed to open backup file: No such file or directory");
    auto junk = backup_info(t.path() / "junk.zip");
    ASSERT_FALSE(junk.has_value());
    EXPECT_TRUE(junk.error().text().starts_with("Invalid ZIP file: ")) << junk.error().text();
}

TEST(ListBackups, NewestFirstThenNamesWithoutTime) {
    TempDir t;
    valid_archive(t.path() / "kelmora_backup_20250101_080000.zip");
    valid_archive(t.path() / "kelmora_backup_old.zip");
    valid_archive(t.path() / "kelmora_backup_20250102_080000.zip");
    write_raw_zip(t.path() / "kelmora_backup_20250103_080000.zip",
                  {{"images/x.png", to_bytes("x")}});
    // Not listed: not a zip, and names outside the filter.
    testing::write_file_bytes(t.path() / "kelmora_backup_20250104_080000.zip", to_bytes("garbage"));
    // These three are sound archives, so only their names keep them out: one lacks the prefix, one
    // has its extension in capitals, one begins with _temp_.
    valid_archive(t.path() / "backup.zip");
    valid_archive(t.path() / "kelmora_backup_x.ZIP");
    valid_archive(t.path() / "_temp_backup_20250105_080000.zip");

    auto list = list_backups(t.path());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(filenames(*list),
              (std::vector<std::string>{
                  "kelmora_backup_20250103_080000.zip", "kelmora_backup_20250102_080000.zip",
                  "kelmora_backup_20250101_080000.zip", "kelmora_backup_old.zip"}));
    // The newest archive holds only an image. It is listed in its place and marked invalid, not
    // hidden.
    EXPECT_FALSE((*list)[0].isValid);
    EXPECT_TRUE((*list)[1].isValid);
    EXPECT_EQ((*list)[3].createdAt, "");
}

TEST(ListBackups, MissingFolderIsEmptyAndAFileIsAnError) {
    TempDir t;
    auto missing = list_backups(t.path() / "none");
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->empty());
    EXPECT_TRUE(prune_old_backups(t.path() / "none", 0).has_value());

    testing::write_file_bytes(t.path() / "file", to_bytes("x"));
    auto file = list_backups(t.path() / "file");
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().text(), "Failed to read backup directory: Not a directory");
}

class Prune : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int day = 1; day <= 5; ++day) valid_archive(archive(day));
    }
    // Takes one digit: day 3 gives 20250103, but day 10 would give 202501010, which is no date.
    fs::path archive(int day) const {
        return t.path() / ("kelmora_backup_2025010" + std::to_string(day) + "_080000.zip");
    }
    std::vector<std::string> left() const { return filenames(*list_backups(t.path())); }
    TempDir t;
    testing::LogCapture logs;
};

// With five archives a limit of 5 removes nothing and logs nothing; a limit of 3 removes days 2
// and 1. The log shows the order of removal, the newer of the two first.
TEST_F(Prune, KeepsTheNewestUpToTheLimit) {
    ASSERT_TRUE(prune_old_backups(t.path(), 5).has_value());
    EXPECT_EQ(left().size(), 5u);
    ASSERT_TRUE(prune_old_backups(t.path(), 3).has_value());
    EXPECT_EQ(left(), (std::vector<std::string>{"kelmora_backup_20250105_080000.zip",
                                                "kelmora_backup_20250104_080000.zip",
                                                "kelmora_backup_20250103_080000.zip"}));
    EXPECT_EQ(logs.messages("kelmora_lib::backup"),
              (std::vector<std::string>{"Removed old backup: kelmora_backup_20250102_080000.zip",
                                        "Removed old backup: kelmora_backup_20250101_080000.zip"}));
}

// With a limit of 0, days 1, 3, 4 and 5 go. Day 2 stays as the third argument, and the copy
// without a time stays because it has no age to be judged by.
TEST_F(Prune, NeverRemovesTheNewArchiveNorNamesWithoutTime) {
    valid_archive(t.path() / "kelmora_backup_my copy.zip");
    // The archive just made is kept even when the clock made it look older than the others.
    ASSERT_TRUE(prune_old_backups(t.path(), 0, archive(2)).has_value());
    EXPECT_EQ(left(), (std::vector<std::string>{"kelmora_backup_20250102_080000.zip",
                                                "kelmora_backup_my copy.zip"}));
}

}  // namespace
}  // namespace kelmora::backup
