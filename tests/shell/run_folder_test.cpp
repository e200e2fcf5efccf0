// This run's private folder: made fresh and ours alone, gone with everything in it at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "shell/run_folder.hpp"
#include "support/fixture.hpp"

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

}  // namespace
}  // namespace kelmora::shell
