// This run's private folder: made fresh and ours alone, gone with everything in it at the end,
// and the folders of killed runs removed by the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/run_folder.hpp"
#include "support/fixture.hpp"
#include "base/unique_fd.hpp"

namespace kelmora::shell {
namespace {

namespace fs = std::filesystem;

TEST(RunFolder, PrivateFreshAndRemovedWithItsFiles) {
    testing::TempDir tmp;
    fs::path parent = tmp.path() / "runtime" / "missing";  // made when missing
    fs::path made;
    {
        auto folder = RunFolder::make(parent);
        ASSERT_TRUE(folder) << folder.error();
        made = folder->path();
        EXPECT_EQ(made.parent_path(), parent);
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        auto other = RunFolder::make(parent);
        ASSERT_TRUE(other);
        EXPECT_NE(other->path(), made);  // never an earlier run's folder

        fs::create_directory(made / "page-extension");
        std::ofstream(made / "page-extension" / "module.so") << "x";
        // A moved-from folder removes nothing; the new holder removes it.
        RunFolder moved(std::move(*folder));
        EXPECT_TRUE(folder->path().empty());
        EXPECT_EQ(moved.path(), made);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(parent));
}

TEST(RunFolder, AParentThatCannotHoldOneIsAnError) {
    testing::TempDir tmp;
    std::ofstream(tmp.path() / "file") << "x";
    auto folder = RunFolder::make(tmp.path() / "file");
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().find("cannot create"), std::string::npos) << folder.error();
}

// A program that made its folder under `parent` and was then killed (SIGKILL: no destructor
// runs); answers the folder it left.
fs::path folder_of_a_killed_run(const fs::path& parent) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    UniqueFd from_child(fds[0]), to_parent(fds[1]);
    pid_t pid = ::fork();
    if (pid == 0) {
        from_child.close();
        auto folder = RunFolder::make(parent);
        if (!folder || !write_all(to_parent.get(), folder->path().native() + "\n"))
            ::_exit(1);
        for (;;) ::pause();
    }
    to_parent.close();
    std::string line;
    char c;
    while (::read(from_child.get(), &c, 1) == 1 && c != '\n') line += c;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return line;
}

TEST(RunFolder, AStartRemovesTheFoldersOfKilledRunsOnly) {
    testing::TempDir tmp;
    const fs::path parent = tmp.path() / "cache";
    fs::create_directory(parent);
    auto running = RunFolder::make(parent);
    ASSERT_TRUE(running) << running.error();
    const fs::path killed = folder_of_a_killed_run(parent);
    ASSERT_FALSE(killed.empty());
    fs::create_directory(killed / "page-extension");
    std::ofstream(killed / "page-extension" / "module.so") << "x";
    // What only looks like a run's folder stays: a file, a link to a folder, other names.
    fs::create_directory(tmp.path() / "elsewhere");
    std::ofstream(parent / "kelmora-aaaaaa") << "x";
    fs::create_directory_symlink(tmp.path() / "elsewhere", parent / "kelmora-bbbbbb");
    fs::create_directory(parent / "kelmora-notes");
    fs::create_directory(parent / "kelmora-cc.ccc");
    fs::create_directory(parent / "other-dddddd");

    auto next = RunFolder::make(parent);
    ASSERT_TRUE(next) << next.error();
    EXPECT_FALSE(fs::exists(killed)) << "the killed run's folder is removed";
    EXPECT_TRUE(fs::is_directory(running->path())) << "a running program's folder stays";
    for (const char* name :
         {"kelmora-aaaaaa", "kelmora-bbbbbb", "kelmora-notes", "kelmora-cc.ccc", "other-dddddd"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(parent / name))) << name;
    EXPECT_TRUE(fs::is_directory(tmp.path() / "elsewhere"));

    // Another sweep keeps the folders of running programs.
    remove_ended_run_folders(parent);
    EXPECT_TRUE(fs::is_directory(running->path()));
    EXPECT_TRUE(fs::is_directory(next->path()));
}

}  // namespace
}  // namespace kelmora::shell
