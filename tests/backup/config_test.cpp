/*
 * Checks how the backup settings are loaded from and saved to backup_config.json in a given
 * folder. Loading does not fail: it falls back to defaults, field by field where the JSON can be
 * read and as a whole where it cannot. Saving goes through a temporary file, and an unreadable
 * settings file is set aside first. The tests plant file text with write_text, compare loaded
 * settings by their JSON form, and compare saved files byte for byte.
 */
#include <gtest/gtest.h>

#include "backup/config.hpp"
#include "base/utf8.hpp"
#include "support/fixture.hpp"
#include "util.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The exact text of a saved default: two-space indent, absent values written as null, no line
// break at the end.
constexpr const char* kDefaultFile =
    "{\n  \"enabled\": false,\n  \"backupDir\": null,\n  \"intervalHours\": 24,\n  \"maxBackups\": "
    "7,\n"
    "  \"lastBackupAt\": null\n}";

void write_text(const fs::path& p, std::string_view text) {
    testing::write_file_bytes(p, testing::to_bytes(text));
}
std::string read_text(const fs::path& p) {
    auto b = testing::read_file_bytes(p);
    return std::string(b.begin(), b.end());
}

// The order is whatever the directory gives, which is enough for comparing with a single expected
// name.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

TEST(BackupConfigFile, DefaultsWithoutFileAndNothingWritten) {
    TempDir t;
    auto c = load_backup_config(t.path());
    EXPECT_EQ(
        json::to_json(c),
        R"({"enabled":false,"backupDir":null,"intervalHours":24,"maxBackups":7,"lastBackupAt":null})");
    // Loading must not create the file; only a save does.
    EXPECT_FALSE(fs::exists(t.path() / "backup_config.json"));
}

TEST(BackupConfigFile, SavesThePrettyFormIntoANewFolder) {
    TempDir t;
    auto dir = t.path() / "a" / "b";
    ASSERT_TRUE(save_backup_config(dir, BackupConfig{}).has_value());
    EXPECT_EQ(read_text(dir / "backup_config.json"), kDefaultFile);
    // Values at the edges: quotes that need escaping, the largest 32-bit number, zero, and a time
    // that is no time. Loading returns them all unchanged, so lastBackupAt is kept as plain text.
    BackupConfig set{true, "/mnt/\"quoted\"", 4294967295u, 0, "not a time"};
    ASSERT_TRUE(save_backup_config(dir, set).has_value());
    EXPECT_EQ(json::to_json(load_backup_config(dir)), json::to_json(set));
    EXPECT_EQ(names(dir), std::vector<std::string>{"backup_config.json"})
        << "no temporary file stays";
}

// Each field is read on its own: an odd one takes its default (and is logged), the others stand.
TEST(BackupConfigFile, AnOddFieldTakesItsDefaultAndTheOthersStand) {
    TempDir t;
    // Each case pairs the file text with the settings expected from it. 4294967296 is one above
    // the 32-bit range and falls back to 24, while a relative folder becomes null. A doubled key
    // counts as odd even when both values agree: "enabled":true given twice reads as false.
    struct Case {
        const char* text;
        const char* read;
        bool logged = true;  // a missing field is no odd one
    } cases[] = {
        {R"({"enabled":true,"backupDir":"/x","maxBackups":3})",
         R"({"enabled":true,"backupDir":"/x","intervalHours":24,"maxBackups":3,"lastBackupAt":null})",
         false},
        {R"({"enabled":true,"intervalHours":4294967296,"maxBackups":3})",
         R"({"enabled":true,"backupDir":null,"intervalHours":24,"maxBackups":3,"lastBackupAt":null})"},
        {R"({"enabled":true,"backupDir":"/b","intervalHours":-1,"maxBackups":3})",
         R"({"enabled":true,"backupDir":"/b","intervalHours":24,"maxBackups":3,"lastBackupAt":null})"},
        {R"({"enabled":true,"backupDir":"/b","intervalHours":"daily"})",
         R"({"enabled":true,"backupDir":"/b","intervalHours":24,"maxBackups":7,"lastBackupAt":null})"},
        {R"({"enabled":"yes","backupDir":"/b","intervalHours":1,"maxBackups":3})",
         R"({"enabled":false,"backupDir":"/b","intervalHours":1,"maxBackups":3,"lastBackupAt":null})"},
        {R"({"enabled":true,"backupDir":"relative/folder","intervalHours":1})",
         R"({"enabled":true,"backupDir":null,"intervalHours":1,"maxBackups":7,"lastBackupAt":null})"},
        {R"({"enabled":true,"backupDir":7,"lastBackupAt":5})",
         R"({"enabled":true,"backupDir":null,"intervalHours":24,"maxBackups":7,"lastBackupAt":null})"},
        // A key twice, whichever value would have won.
        {R"({"enabled":true,"intervalHours":1,"maxBackups":3,"enabled":true})",
         R"({"enabled":false,"backupDir":null,"intervalHours":1,"maxBackups":3,"lastBackupAt":null})"},
        {R"({"enabled":true,"intervalHours":1,"backupDir":"/a","backupDir":"/b"})",
         R"({"enabled":true,"backupDir":null,"intervalHours":1,"maxBackups":7,"lastBackupAt":null})"},
    };
    for (const auto& c : cases) {
        write_text(t.path() / "backup_config.json", c.text);
        // A new capture for each case, so that messages from the case before are not counted.
        testing::LogCapture log;
        EXPECT_EQ(json::to_json(load_backup_config(t.path())), c.read) << c.text;
        EXPECT_EQ(!log.messages(kLogTarget).empty(), c.logged) << c.text;
    }
}

// A file that cannot be read gives the defaults, and is kept aside before anything writes over
// it; a readable file is written over as it is.
TEST(BackupConfigFile, AnUnreadableFileIsKeptAsideBeforeItIsWrittenOver) {
    // Five ways to be unreadable: cut off inside a key, text after the object, valid JSON that is
    // not an object, a byte that cannot occur in UTF-8, and no content.
    const char* unreadable[] = {
        R"({"enabled":true,"backupDir":"/mine","intervalHours":1,"maxB)",
        R"({"enabled":true,"intervalHours":1,"maxBackups":3} trailing)",
        "\"a text\"",
        "{\"enabled\":true,\"backupDir\":\"\xff\",\"intervalHours\":1,\"maxBackups\":3}",
        "",
    };
    for (const char* text : unreadable) {
        TempDir t;
        auto file = t.path() / "backup_config.json";
        write_text(file, text);
        testing::LogCapture log;
        EXPECT_EQ(json::to_json(load_backup_config(t.path())), json::to_json(BackupConfig{}))
            << text;
        // One message for the whole file, not one for each field. The ASSERT also guards the index
        // 0 below.
        ASSERT_EQ(log.messages(kLogTarget).size(), 1u) << text;
        EXPECT_TRUE(log.messages(kLogTarget)[0].starts_with("The backup settings file "))
            << log.messages(kLogTarget)[0];
        // This save, not the load before it, puts the old file aside and then writes the new one.
        ASSERT_TRUE(save_backup_config(t.path(), BackupConfig{}).has_value());
        EXPECT_EQ(read_text(t.path() / "backup_config.json.broken"), text);
        EXPECT_EQ(read_text(file), kDefaultFile);
        // The capture still runs from the load, so the message from the save is the last one, not
        // the only one.
        EXPECT_EQ(log.messages(kLogTarget).back(),
                  cat("Kept the unreadable backup settings file as ",
                      path_text(t.path() / "backup_config.json.broken")));
        // Readable now: the next save writes over it and keeps the copy aside as it was.
        ASSERT_TRUE(save_backup_config(t.path(), BackupConfig{true, "/x", 1, 1, {}}).has_value());
        // Had the second save put the readable file aside too, this copy would now hold the
        // default text and the user's original would be lost.
        EXPECT_EQ(read_text(t.path() / "backup_config.json.broken"), text);
    }
}

TEST(BackupConfigFile, UnknownKeysAreIgnoredAndGoneAfterSave) {
    TempDir t;
    write_text(
        t.path() / "backup_config.json",
        R"( {"extra":1,"enabled":true,"intervalHours":4294967295,"maxBackups":2,"lastBackupAt":"soon"} )");
    auto c = load_backup_config(t.path());
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.intervalHours, 4294967295u);
    EXPECT_EQ(c.lastBackupAt, "soon");
    ASSERT_TRUE(save_backup_config(t.path(), c).has_value());
    // A save writes only the known fields, so the extra key does not survive a load and save.
    EXPECT_EQ(read_text(t.path() / "backup_config.json").find("extra"), std::string::npos);
}

TEST(BackupConfigFile, FailedWriteKeepsTheOldFile) {
    TempDir t;
    ASSERT_TRUE(save_backup_config(t.path(), BackupConfig{}).has_value());
    // The temporary file cannot be created: a folder holds its name.
    fs::create_directory(t.path() / "backup_config.json.tmp");
    // Opening a folder for writing fails with "Is a directory". The failure comes before the real
    // file is touched, which is why the default text is still there afterwards.
    auto r = save_backup_config(t.path(), BackupConfig{true, "/x", 1, 1, std::nullopt});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "Failed to write backup config: Is a directory");
    EXPECT_EQ(read_text(t.path() / "backup_config.json"), kDefaultFile);
}

}  // namespace
}  // namespace kelmora::backup
