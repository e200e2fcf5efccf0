// What is renamed into place is on the disk first, and so is its new name: the file is synced
// before the rename and its folder after it. The test program's own fsync records every file it
// is called for, then does the real one.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace {

std::mutex synced_mutex;
std::vector<std::string> synced;  // the paths fsync was called for, in order

}  // namespace

extern "C" int fsync(int fd) {
    char target[4096];
    auto link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    {
        std::lock_guard lock(synced_mutex);
        synced.push_back(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?");
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::Backend;

std::vector<std::string> take_synced() {
    std::lock_guard lock(synced_mutex);
    return std::exchange(synced, {});
}

// The position of the first path after `from` for which `match` holds, or npos.
template <class Match>
std::size_t find_after(const std::vector<std::string>& paths, std::size_t from, Match match) {
    for (std::size_t i = from; i < paths.size(); ++i)
        if (match(paths[i]))
            return i;
    return std::string::npos;
}

TEST(Durability, ArchivesAndSettingsFilesAreSyncedWithTheirFolders) {
    Backend b;
    auto folder = fs::canonical(b.data_dir()).string();
    auto backups = folder + "/backups";
    struct Case {
        const char* what;
        const char* command;
        const char* args;
        std::string file_prefix;  // the file synced before its rename
        std::string folder;       // synced after it
    } cases[] = {
        {"an archive", "create_backup_now", "{}", backups + "/_temp_backup_", backups},
        {"the backup settings", "set_backup_config",
         R"({"config":{"enabled":false,"intervalHours":24,"maxBackups":3,"backupDir":null,)"
         R"("lastBackupAt":null}})",
         folder + "/backup_config.json", folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        take_synced();
        auto r = b.call(c.command, c.args);
        ASSERT_TRUE(r.ok) << r;
        auto paths = take_synced();
        auto file = find_after(paths, 0,
                               [&](const std::string& p) { return p.starts_with(c.file_prefix); });
        ASSERT_NE(file, std::string::npos) << "the file was never synced";
        auto dir = find_after(paths, file + 1, [&](const std::string& p) { return p == c.folder; });
        EXPECT_NE(dir, std::string::npos) << "its folder was not synced after it";
    }
}

}  // namespace
}  // namespace kelmora
