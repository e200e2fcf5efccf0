#include <gtest/gtest.h>

#include "backup/config.hpp"
#include "support/fixture.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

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
    EXPECT_FALSE(fs::exists(t.path() / "backup_config.json"));
}

TEST(BackupConfigFile, SavesThePrettyFormIntoANewFolder) {
    TempDir t;
    auto dir = t.path() / "a" / "b";
    ASSERT_TRUE(save_backup_config(dir, BackupConfig{}).has_value());
    EXPECT_EQ(read_text(dir / "backup_config.json"), kDefaultFile);
    BackupConfig set{true, "/mnt/\"quoted\"", 4294967295u, 0, "not a time"};
    ASSERT_TRUE(save_backup_config(dir, set).has_value());
    EXPECT_EQ(json::to_json(load_backup_config(dir)), json::to_json(set));
    EXPECT_EQ(names(dir), std::vector<std::string>{"backup_config.json"})
        << "no temporary file stays";
}

TEST(BackupConfigFile, UnusableFilesGiveTheDefaults) {
    TempDir t;
    const char* files[] = {
        R"({"enabled":true,"backupDir":"/x","maxBackups":3})",  // intervalHours missing
        R"({"enabled":true,"intervalHours":4294967296,"maxBackups":3})",
        R"({"enabled":true,"intervalHours":-1,"maxBackups":3})",
        R"({"enabled":"yes","intervalHours":1,"maxBackups":3})",
        R"({"enabled":true,"intervalHours":1,"maxBackups":3} trailing)",
        "\"a text\"",
        // A key twice, whichever value would have won.
        R"({"enabled":true,"intervalHours":1,"maxBackups":3,"enabled":true})",
        R"({"enabled":true,"intervalHours":1,"maxBackups":3,"backupDir":"/a","backupDir":"/b"})",
        "{\"enabled\":true,\"backupDir\":\"\xff\",\"intervalHours\":1,\"maxBackups\":3}",
        "",
    };
    for (const char* text : files) {
        write_text(t.path() / "backup_config.json", text);
        EXPECT_EQ(json::to_json(load_backup_config(t.path())), json::to_json(BackupConfig{}))
            << text;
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
    EXPECT_EQ(read_text(t.path() / "backup_config.json").find("extra"), std::string::npos);
}

TEST(BackupConfigFile, FailedWriteKeepsTheOldFile) {
    TempDir t;
    ASSERT_TRUE(save_backup_config(t.path(), BackupConfig{}).has_value());
    // The temporary file cannot be created: a folder holds its name.
    fs::create_directory(t.path() / "backup_config.json.tmp");
    auto r = save_backup_config(t.path(), BackupConfig{true, "/x", 1, 1, std::nullopt});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text(), "Failed to write backup config: Is a directory");
    EXPECT_EQ(read_text(t.path() / "backup_config.json"), kDefaultFile);
}

}  // namespace
}  // namespace kelmora::backup
