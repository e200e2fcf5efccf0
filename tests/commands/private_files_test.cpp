// Nobody else on the machine reads the data: the data folder and what the program writes there
// or into the user's backup folder are the owner's alone, and an installation of an earlier
// version is tightened at start.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "../backup/zip_tools.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::TempDir;

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Every folder and file under `root` (itself included) that others may read, write or enter.
std::vector<std::string> open_to_others(const fs::path& root) {
    std::vector<std::string> out;
    if ((mode_of(root) & 077) != 0)
        out.push_back(root.string());
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_symlink() && (mode_of(e.path()) & 077) != 0)
            out.push_back(e.path().string());
    return out;
}

boost::json::object backup_config(const fs::path& dir) {
    return {{"enabled", false},
            {"backupDir", dir.string()},
            {"intervalHours", 24},
            {"maxBackups", 7},
            {"lastBackupAt", nullptr}};
}

// Writes what every kind of file of the data folder holds, and an archive in the user's folder.
fs::path write_every_kind(Backend& b, const fs::path& backups) {
    EXPECT_TRUE(b.call_value("set_ai_config",
                             {{"config",
                               {{"apiUrl", "https://ai.test/v1"},
                                {"apiKey", "sk-private"},
                                {"modelName", "m"}}}})
                    .ok);
    EXPECT_TRUE(b.call_value("set_backup_config", {{"config", backup_config(backups)}}).ok);
    auto action = b.call_value("create_action", {{"input", {{"title", "私事"}}}});
    EXPECT_TRUE(action.ok) << action;
    auto image = b.call("upload_action_notes_image",
                        "{\"actionId\":" + std::to_string(action.value().at("id").as_int64()) +
                            ",\"imageData\":[137,80,78,71]}");
    EXPECT_TRUE(image.ok) << image;
    TempDir source;
    auto logo = source.path() / "logo.png";
    testing::write_file_bytes(logo, testing::to_bytes("\x89PNG\r\n\x1a\nlogo"));
    auto uploaded = b.call_value("upload_project_logo", {{"filePath", logo.string()}});
    EXPECT_TRUE(uploaded.ok) << uploaded;
    auto backup = b.call("create_backup_now");
    EXPECT_TRUE(backup.ok) << backup;
    return std::string(backup.value().at("backupPath").as_string());
}

TEST(PrivateFiles, WhatTheProgramWritesIsTheOwnersAlone) {
    TempDir data, backups;
    fs::path archive;
    {
        Backend b(data.path());
        archive = write_every_kind(b, backups.path());
        EXPECT_EQ(mode_of(data.path()), 0700u);
        for (const char* name : {"kelmora.db", "kelmora.db-wal", "kelmora.db-shm",
                                 "ai_config.json", "backup_config.json"})
            EXPECT_EQ(mode_of(data.path() / name), 0600u) << name;
        EXPECT_EQ(mode_of(archive), 0600u);
        EXPECT_EQ(open_to_others(data.path()), std::vector<std::string>{});
        // A restore writes the archive's files anew.
        auto r = b.call_value("restore_from_backup", {{"backupPath", archive.string()}});
        ASSERT_TRUE(r.ok) << r;
    }
    Backend restored(data.path());
    EXPECT_EQ(restored.call("get_ai_config").ok, true);
    EXPECT_FALSE(fs::exists(data.path() / "pending_restore.json"));
    EXPECT_EQ(open_to_others(data.path()), std::vector<std::string>{});
}

TEST(PrivateFiles, AnEarlierInstallationIsTightenedAtStart) {
    TempDir data, backups;
    fs::path archive;
    {
        Backend b(data.path());
        archive = write_every_kind(b, backups.path());
    }
    // As an earlier version left it, with WebKit's storage beside: readable by all.
    fs::create_directories(data.path() / "localstorage");
    testing::write_file_bytes(data.path() / "localstorage" / "kelmora_localhost_0.localstorage",
                              testing::to_bytes("page settings"));
    for (const auto& e : fs::recursive_directory_iterator(data.path()))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(data.path(), fs::perms(0755));
    fs::permissions(archive, fs::perms(0644));
    fs::permissions(backups.path(), fs::perms(0755));
    ASSERT_FALSE(open_to_others(data.path()).empty());

    Backend b(data.path());
    EXPECT_EQ(open_to_others(data.path()), std::vector<std::string>{});
    EXPECT_EQ(mode_of(data.path() / "localstorage" / "kelmora_localhost_0.localstorage"), 0600u);
    // The user's backup folder is theirs to set; its archives are tightened by the backup loop
    // as it starts.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mode_of(archive) != 0600 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(mode_of(archive), 0600u);
    EXPECT_EQ(mode_of(backups.path()), 0755u);
}

}  // namespace
}  // namespace kelmora
