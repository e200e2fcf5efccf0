// The one atomic file replacement: the temporary file's name and mode, and what a failure says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;

// The file is read as raw bytes, with no newline translation. A file that cannot be opened gives
// an empty string, just as an empty file does.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Both passes use the same path, so the second starts with the "new" left by the first, and
// writing "old" before "new" shows that each replacement took effect.
TEST(ReplaceFile, ReplacesAndLeavesOnlyTheFile) {
    testing::TempDir t;
    const auto path = t.path() / "config.json";
    for (const ReplaceOptions& options :
         {ReplaceOptions{}, ReplaceOptions{.unique_tag = ".", .mode = 0600}}) {
        ASSERT_TRUE(replace_file_atomically(path, "old", options));
        ASSERT_TRUE(replace_file_atomically(path, "new", options));
        EXPECT_EQ(read_all(path), "new");
        // The whole folder is listed, so a leftover temporary file would show up as a second name.
        EXPECT_EQ(testing::names_in(t.path()), std::vector<std::string>{"config.json"});
    }
    // The pass with mode 0600 must come last, since this looks at the file it left. The mask 0777
    // drops the file type bits from st_mode.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReplaceFile, FailuresKeepTheOldFileAndSayTheStep) {
    testing::TempDir t;
    const auto path = t.path() / "config.json";
    ASSERT_TRUE(replace_file(path, "old"));
    const ReplaceWording wording{.create = "create in {folder}: {error}",
                                 .mode = "mode {temp}",
                                 .write = "write {path}",
                                 .short_write = "short {temp}",
                                 .rename = "rename {path}: {error}",
                                 .sync_folder = "sync {folder}"};
    // The fixed temporary name is taken by a folder: the file cannot be made.
    fs::create_directory(t.path() / "config.json.tmp");
    // Default options use the fixed temporary name, so the folder at config.json.tmp blocks this
    // call.
    auto fixed = replace_file_atomically(path, "new");
    ASSERT_FALSE(fixed);
    EXPECT_EQ(fixed.error().step, ReplaceError::Step::Create);
    EXPECT_EQ(describe(fixed.error(), path, wording),
              "create in " + t.path().string() + ": Is a directory");
    // The file replaced is a folder: the rename fails and the temporary file goes again.
    const auto folder = t.path() / "folder";
    fs::create_directories(folder / "inside");
    // Reaching the Rename step means the temporary file had already been made and written; a file
    // cannot be renamed over a folder.
    auto renamed = replace_file_atomically(folder, "new", {.unique_tag = "."});
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error().step, ReplaceError::Step::Rename);
    EXPECT_EQ(describe(renamed.error(), folder, wording),
              "rename " + folder.string() + ": " + renamed.error().message());
    // Here config.json.tmp is the folder made above, not a leftover. A temporary file surviving
    // the failed rename would be a fourth name.
    EXPECT_EQ(testing::names_in(t.path()),
              (std::vector<std::string>{"config.json", "config.json.tmp", "folder"}));
    EXPECT_EQ(read_all(path), "old");
}

// The header is 16 bytes with a closing NUL: the 15-byte case lacks that NUL, and the "format 4"
// case has the full length but the wrong digit.
TEST(SqliteHeader, TellsDatabasesFromOtherFiles) {
    testing::TempDir t;
    struct Case {
        std::string bytes;
        bool header;
    } cases[] = {
        {std::string(kSqliteHeader) + "rest", true},
        {std::string(kSqliteHeader), true},
        {std::string(kSqliteHeader.substr(0, 15)), false},
        {"SQLite format 4" + std::string(1, '\0'), false},
        {"", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(replace_file(t.path() / "f", c.bytes));
        auto got = has_sqlite_header(t.path() / "f");
        // The outer result says whether the file could be read, the inner one whether the header
        // is there. A short or empty file is a plain false.
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.header) << c.bytes;
    }
    // Without a file there is no inner answer, so this checks the outer result.
    EXPECT_FALSE(has_sqlite_header(t.path() / "missing"));
}

}  // namespace
}  // namespace kelmora
