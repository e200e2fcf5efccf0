/*
 * Runs the backup commands by name through a Backend and checks their JSON answers, their error
 * texts and the files they leave behind. The stored settings and the backup folder are the state
 * the commands share: set_backup_config decides where create_backup_now writes and how many
 * archives stay, and each successful backup stamps lastBackupAt back into the settings. Tests that
 * need an earlier state put hand-made zips or a settings file in place first. Commands that take a
 * path from the page are checked both for their answer and for leaving no side effect when they
 * refuse.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <boost/json/serialize.hpp>

#include "../backup/zip_tools.hpp"
#include "backup/time.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::TempDir;
using testing::to_bytes;
using testing::write_file_bytes;

// Compared as text, so the key order and the absence of spaces matter as much as the values.
constexpr const char* kDefaultBackupConfig =
    R"({"enabled":false,"backupDir":null,"intervalHours":24,"maxBackups":7,"lastBackupAt":null})";

// The keys stand in the order in which the command answers them. Boost.JSON keeps insertion order,
// and SetConfigStoresAndRejectsBadRecords compares the serialized text, so reordering them breaks
// that test.
boost::json::object config_with(const fs::path& dir, std::uint32_t max_backups = 7) {
    return {{"enabled", false},
            {"backupDir", dir.string()},
            {"intervalHours", 24},
            {"maxBackups", max_backups},
            {"lastBackupAt", nullptr}};
}

// Goes through the serializer so that characters in the path that need escaping still give valid
// JSON.
std::string path_arg(const fs::path& p) {
    return boost::json::serialize(boost::json::object{{"backupPath", p.string()}});
}

// The entry name kelmora.db is what matters here; the content is a two-byte placeholder, not a
// real database.
void valid_archive(const fs::path& p) {
    testing::write_raw_zip(p, {{"kelmora.db", to_bytes("db")}});
}

TEST(BackupCommands, FirstStartAnswersTheDefaults) {
    Backend b;
    auto r = b.call("get_backup_config");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, kDefaultBackupConfig);
    // Reading the settings must not create the file.
    EXPECT_FALSE(fs::exists(b.data_dir() / "backup_config.json"));
}

TEST(BackupCommands, SetConfigStoresAndRejectsBadRecords) {
    Backend b;
    auto config = config_with("/nowhere/at all");
    // The stamp is stored as the text it is, without being parsed as a time.
    config["lastBackupAt"] = "whatever the page sent";
    ASSERT_TRUE(b.call_value("set_backup_config", {{"config", config}}).ok);
    auto stored = b.call("get_backup_config").json;
    EXPECT_EQ(stored, boost::json::serialize(config));

    // The first record lacks backupDir too, yet the error names intervalHours, so the folder is
    // optional and the interval is not. 4294967296 is one more than the largest u32, 4294967295.
    // Relative folders are quoted back as they were sent, not in a shortened form.
    struct Case {
        const char* config;
        const char* error;
    } cases[] = {
        {R"({"enabled":true,"maxBackups":3})",
         "invalid args `config` for command `set_backup_config`: missing field `intervalHours`"},
        {R"({"enabled":true,"intervalHours":4294967296,"maxBackups":3})",
         "invalid args `config` for command `set_backup_config`: invalid value: integer "
         "`4294967296`, expected u32"},
        {R"("text")",
         "invalid args `config` for command `set_backup_config`: invalid type: string \"text\", "
         "expected struct BackupConfig"},
        // Relative to wherever the program was started: refused.
        {R"({"enabled":true,"backupDir":"backups","intervalHours":1,"maxBackups":3})",
         "Invalid input: The backup folder must be an absolute path: backups"},
        {R"({"enabled":true,"backupDir":"./x/../y","intervalHours":1,"maxBackups":3})",
         "Invalid input: The backup folder must be an absolute path: ./x/../y"},
    };
    for (const auto& c : cases) {
        // The record is spliced in as raw text, which lets a case send something that is not an
        // object at all.
        auto r = b.call("set_backup_config", std::string(R"({"config":)") + c.config + "}");
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(b.call("get_backup_config").json, stored) << "the previous settings stay";
    }
    // A folder that does not exist is stored; its listing is empty.
    EXPECT_EQ(b.call("list_all_backups").json, "[]");
}

// Archives kept where the archive walks would each hold all the earlier ones.
TEST(BackupCommands, SetConfigRefusesAFolderInsideTheImagesOrLogosFolder) {
    Backend b;
    TempDir elsewhere;
    auto data = b.data_dir();
    fs::create_directories(data / "images");
    // A link outside the data folder that leads into images, to show that the check follows links
    // rather than comparing the path as typed.
    fs::create_directory_symlink(data / "images", elsewhere.path() / "to_images");
    auto accepted = config_with(elsewhere.path() / "out");
    ASSERT_TRUE(b.call_value("set_backup_config", {{"config", accepted}}).ok);
    const auto stored = b.call("get_backup_config").json;

    const auto images_text =
        "Invalid input: The backup folder cannot lie inside the images folder "
        "of the data folder (" +
        (data / "images").string() + "): every backup would hold the ones before it";
    const auto logos_text =
        "Invalid input: The backup folder cannot lie inside the logos folder "
        "of the data folder (" +
        (data / "logos").string() + "): every backup would hold the ones before it";
    struct Case {
        fs::path folder;
        std::string error;  // empty: stored
    };
    // Folders are compared after links and ".." are resolved, and parts that do not exist yet
    // count as well. The comparison goes by whole path components, so images_old is not taken for
    // images. The data folder itself is allowed although it contains images. Through the link, the
    // error still names the real images folder.
    const Case cases[] = {
        {data / "images", images_text},
        {data / "images" / "backups", images_text},
        {data / "logos" / "not" / "made" / "yet", logos_text},
        {data / "backups" / ".." / "logos" / "x", logos_text},
        {elsewhere.path() / "to_images" / "backups", images_text},
        {data, ""},
        {data / "backups", ""},
        {data / "images_old", ""},
        {elsewhere.path() / "out", ""},
    };
    for (const auto& c : cases) {
        auto r = b.call_value("set_backup_config", {{"config", config_with(c.folder)}});
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok) << c.folder << ": " << r;
            continue;
        }
        EXPECT_EQ(r.error(), c.error) << c.folder;
        EXPECT_EQ(b.call("get_backup_config").json, stored) << c.folder;
        // Puts the known settings back for the next case. Accepted cases skip this step, so a
        // refused case must stand before them in the table; after one it would be compared with
        // settings that have since changed.
        ASSERT_TRUE(b.call_value("set_backup_config", {{"config", accepted}}).ok);
    }
}

// Settings that name such a folder from before stay changeable, and the archives made there
// leave the earlier ones out.
TEST(BackupCommands, AFolderInsideTheImagesFolderChosenBeforeKeepsWorking) {
    TempDir root;
    auto data = root.path() / "com.kelmora.app";
    auto folder = data / "images" / "backups";
    write_file_bytes(data / "images" / "a.png", to_bytes("image"));
    // Written straight to disk before the Backend starts, because set_backup_config would refuse
    // this folder as a new choice.
    write_file_bytes(data / "backup_config.json",
                     to_bytes(boost::json::serialize(config_with(folder))));
    Backend b(data);
    // Just the interval changes; the folder is the one already stored, which is why it is accepted
    // this time.
    auto changed = config_with(folder);
    changed["intervalHours"] = 6;
    ASSERT_TRUE(b.call_value("set_backup_config", {{"config", changed}}).ok);

    auto first = b.call("create_backup_now");
    ASSERT_TRUE(first.ok) << first;
    // Moves the first archive to an old date, so that the two cannot end up with the same name if
    // both are made within one second. The new name keeps the archive pattern, so it still stands
    // for an earlier backup lying among the images.
    fs::rename(std::string(first.value().at("backupPath").as_string()),
               folder / "kelmora_backup_20200101_000000.zip");
    auto second = b.call("create_backup_now");
    ASSERT_TRUE(second.ok) << second;
    // The folder under images now holds a.png and the renamed archive, and just the picture may be
    // counted.
    EXPECT_EQ(second.value().at("imageCount"), 1);
    std::vector<std::string> names;
    for (const auto& e :
         testing::read_central_directory(std::string(second.value().at("backupPath").as_string())))
        names.push_back(e.name);
    // Compared as an ordered list, so the database entry has to come first and an extra entry of
    // any kind fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"kelmora.db", "images/a.png"}));
}

// The default settings have a null backupDir, which stands for the backups folder inside the data
// folder.
TEST(BackupCommands, CreateNowUsesTheDataFolderAndRecordsTheTime) {
    Backend b;
    auto r = b.call("create_backup_now");
    ASSERT_TRUE(r.ok) << r;
    auto v = r.value().as_object();
    fs::path made = std::string(v.at("backupPath").as_string());
    EXPECT_EQ(made.parent_path(), b.data_dir() / "backups");
    EXPECT_EQ(v.at("message").as_string(), "Backup completed successfully");
    EXPECT_EQ(v.at("imageCount").as_int64(), 0);

    auto config = b.call("get_backup_config").value().as_object();
    ASSERT_TRUE(config.at("lastBackupAt").is_string());
    // Asks merely that the stamp can be parsed, since the exact time is not known to the test.
    EXPECT_TRUE(backup::parse_rfc3339(config.at("lastBackupAt").as_string()));
    auto list = b.call("list_all_backups").value().as_array();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("path").as_string(), made.string());
    EXPECT_TRUE(list[0].at("isValid").as_bool());
}

// With a limit of 2, the two archives from 2020 and the new one make three, so the oldest,
// 20200101, has to go. The listing has the newest first.
TEST(BackupCommands, CreateNowPrunesToTheLimitKeepingTheNewArchive) {
    Backend b;
    TempDir out;
    valid_archive(out.path() / "kelmora_backup_20200101_000000.zip");
    valid_archive(out.path() / "kelmora_backup_20200102_000000.zip");
    ASSERT_TRUE(b.call_value("set_backup_config", {{"config", config_with(out.path(), 2)}}).ok);
    auto r = b.call("create_backup_now");
    ASSERT_TRUE(r.ok) << r;
    auto list = b.call("list_all_backups").value().as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("path"), r.value().at("backupPath"));
    EXPECT_EQ(list[1].at("filename").as_string(), "kelmora_backup_20200102_000000.zip");
}

// A settings file cut short names the user's folder: the backup made meanwhile keeps the file
// aside before it writes its stamp, and the settings read as the defaults until set again.
TEST(BackupCommands, AnUnreadableSettingsFileIsKeptAsideByTheNextBackup) {
    TempDir root;
    auto data = root.path() / "com.kelmora.app";
    // The text ends in the middle of a key, so it cannot be parsed even though the folder can
    // still be read by eye.
    const std::string cut = R"({"enabled":true,"backupDir":"/my/backups","interv)";
    write_file_bytes(data / "backup_config.json", to_bytes(cut));
    Backend b(data);
    EXPECT_EQ(b.call("get_backup_config").json, kDefaultBackupConfig);
    ASSERT_TRUE(b.call("create_backup_now").ok);
    // The copy must match byte for byte, so that the user can recover the folder name from it.
    auto kept = testing::read_file_bytes(data / "backup_config.json.broken");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), cut);
    // A stamp that can be read back shows that a usable settings file has taken the place of the
    // damaged one.
    EXPECT_FALSE(b.call("get_backup_config").value().at("lastBackupAt").is_null());
}

// The archive is written before the stamp is saved, so a failed save is reported as an error while
// the finished archive remains.
TEST(BackupCommands, CreateNowWhenTheSettingsCannotBeSaved) {
    Backend b;
    fs::create_directories(b.data_dir() / "backup_config.json");  // a folder holds the file's name
    auto r = b.call("create_backup_now");
    EXPECT_EQ(r.error(), "Failed to write backup config: Is a directory");
    EXPECT_EQ(b.call("list_all_backups").value().as_array().size(), 1u) << "the archive stays";
    // A directory in place of the file reads like having no settings, not as an error.
    EXPECT_EQ(b.call("get_backup_config").json, kDefaultBackupConfig);
}

TEST(BackupCommands, PathsFromThePageMustNameArchivesOfTheBackupFolder) {
    Backend b;
    TempDir elsewhere;
    // The name and content are those of a proper archive, so the location is the one thing left to
    // refuse.
    auto outside = elsewhere.path() / "kelmora_backup_20250101_000000.zip";
    valid_archive(outside);
    const char* refused = "Invalid input: The file is not an archive of the backup folder";
    for (const char* command :
         {"get_backup_info", "restore_from_backup", "delete_backup", "reveal_backup_in_folder"})
        EXPECT_EQ(b.call(command, path_arg(outside)).error(), refused) << command;
    // A link inside the folder that points outside is refused as well.
    fs::create_directories(b.data_dir() / "backups");
    // The link's own name and folder would pass, so a refusal proves that the path is resolved
    // before it is compared.
    auto link = b.data_dir() / "backups" / "kelmora_backup_20250102_000000.zip";
    fs::create_symlink(outside, link);
    EXPECT_EQ(b.call("delete_backup", path_arg(link)).error(), refused);
    // None of the refused calls may have acted: the archive is still there, no restore is pending
    // and the shell was not asked to open anything.
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(b.data_dir() / "pending_restore.json"));
    EXPECT_TRUE(b.shell().opened().empty());
}

TEST(BackupCommands, DeleteBackup) {
    Backend b;
    auto dir = b.data_dir() / "backups";
    valid_archive(dir / "kelmora_backup_20250101_000000.zip");
    // Differs from the first archive just in the case of its extension, which needs a file system
    // that tells the two apart. The check on the extension is case-sensitive, so this one is
    // refused although it is a readable zip.
    valid_archive(dir / "kelmora_backup_20250101_000000.ZIP");
    EXPECT_EQ(b.call("delete_backup", path_arg(dir / "kelmora_backup_20250101_000000.ZIP")).error(),
              "Invalid input: Not a valid backup file");
    // A missing file fails while its path is being resolved, so the error is about the path rather
    // than about an invalid backup.
    EXPECT_EQ(b.call("delete_backup", path_arg(dir / "kelmora_backup_missing.zip")).error(),
              "Failed to resolve backup path: No such file or directory");
    auto r = b.call("delete_backup", path_arg(dir / "kelmora_backup_20250101_000000.zip"));
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    EXPECT_FALSE(fs::exists(dir / "kelmora_backup_20250101_000000.zip"));
}

// Describing an archive is more lenient than restoring it: without kelmora.db the info still
// succeeds and says isValid false, while the restore is refused before it leaves a request behind.
TEST(BackupCommands, InfoAndRestoreRequests) {
    Backend b;
    auto dir = b.data_dir() / "backups";
    auto no_db = dir / "kelmora_backup_20250101_000000.zip";
    testing::write_raw_zip(no_db, {{"images/a.png", to_bytes("a")}});
    auto info = b.call("get_backup_info", path_arg(no_db));
    ASSERT_TRUE(info.ok) << info;
    EXPECT_FALSE(info.value().at("isValid").as_bool());
    // The time comes from the file name, with 20250101_000000 read as midnight UTC.
    EXPECT_EQ(info.value().at("createdAt").as_string(), "2025-01-01T00:00:00+00:00");
    EXPECT_EQ(b.call("restore_from_backup", path_arg(no_db)).error(),
              "Invalid input: Backup file does not contain a valid database");
    EXPECT_FALSE(fs::exists(b.data_dir() / "pending_restore.json"));
    // For a path in the backup folder that does not exist, both commands give the open error, not
    // the refusal used for files lying elsewhere.
    EXPECT_EQ(b.call("get_backup_info", path_arg(dir / "missing.zip")).error(),
              "Failed to open backup file: No such file or directory");
    EXPECT_EQ(b.call("restore_from_backup", path_arg(dir / "missing.zip")).error(),
              "Failed to open backup file: No such file or directory");
    EXPECT_EQ(b.call("get_backup_info", "{}").error(),
              "invalid args `backupPath` for command `get_backup_info`: command get_backup_info "
              "missing required key "
              "backupPath");
}

TEST(BackupCommands, RevealShowsTheArchive) {
    Backend b;
    auto archive = b.data_dir() / "backups" / "kelmora_backup_20250101_000000.zip";
    EXPECT_EQ(b.call("reveal_backup_in_folder", path_arg(archive)).error(),
              "Not found: Backup file not found");
    valid_archive(archive);
    auto r = b.call("reveal_backup_in_folder", path_arg(archive));
    ASSERT_TRUE(r.ok) << r;
    // It is the containing folder that gets opened, not the archive, which the shell might
    // otherwise unpack or hand to another program.
    EXPECT_EQ(b.shell().opened(), std::vector<std::string>{archive.parent_path().string()});
}

TEST(BackupCommands, SelectDirectoryAnswersTheDialog) {
    Backend b;
    // No answer has been set yet, so the dialog returns no folder and the command answers null
    // instead of an error.
    EXPECT_EQ(b.call("select_backup_directory").json, "null");
    b.shell().set_folder_answer(fs::path("/media/usb/backups"));
    EXPECT_EQ(b.call("select_backup_directory").json, "\"/media/usb/backups\"");
    EXPECT_EQ(b.call("get_backup_config").json, kDefaultBackupConfig) << "nothing is stored";
}

TEST(BackupCommands, DetectCloudDirsInTheHomeFolder) {
    Backend b;
    TempDir home;
    const char* old_home = std::getenv("HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string saved = old_home ? old_home : "";
    setenv("HOME", home.path().c_str(), 1);
    EXPECT_EQ(b.call("detect_cloud_dirs").json, "[]");
    fs::create_directory(home.path() / "OneDrive");
    write_file_bytes(home.path() / "Dropbox", to_bytes("a plain file counts too"));
    auto r = b.call("detect_cloud_dirs");
    // Put back before the comparison, since the environment belongs to the whole process and later
    // tests would otherwise look in the temporary folder.
    setenv("HOME", saved.c_str(), 1);
    // Dropbox is listed first although OneDrive was created first, so the order does not follow
    // creation.
    EXPECT_EQ(r.json, boost::json::serialize(boost::json::array{
                          {{"name", "Dropbox"},
                           {"path", (home.path() / "Dropbox").string()},
                           {"provider", "dropbox"}},
                          {{"name", "OneDrive"},
                           {"path", (home.path() / "OneDrive").string()},
                           {"provider", "onedrive"}},
                      }));
}

}  // namespace
}  // namespace kelmora
