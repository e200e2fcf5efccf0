// Installing an artifact over an executable: the program out of the artifact, and the one-step
// replacement that leaves the old file whole on every failure.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/file_size_limit.hpp"
#include "support/fixture.hpp"
#include "update/install.hpp"

namespace kelmora::update {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string path;
    std::string data;
    bool directory = false;
};

// A tar.gz in memory.
std::string tar_gz(const std::vector<Entry>& entries) {
    std::string out;
    ::archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open(
        a, &out, nullptr,
        [](::archive*, void* user, const void* buf, size_t n) -> la_ssize_t {
            static_cast<std::string*>(user)->append(static_cast<const char*>(buf), n);
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        archive_write_header(a, entry);
        archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProgramFromArtifact, PlainFilesAndArchives) {
    const std::string program =
        "\x7f"
        "ELF the program";
    struct Case {
        const char* what;
        std::string artifact;
        std::optional<std::string> program;  // nullopt: refused
    } cases[] = {
        {"the program itself", program, program},
        {"archive with the named file",
         tar_gz({{"kelmora-1.15.0", "", true},
                 {"kelmora-1.15.0/README", "read me"},
                 {"kelmora-1.15.0/kelmora", program}}),
         program},
        {"archive with one file of another name", tar_gz({{"./app.bin", program}}), program},
        {"archive with several files, none named", tar_gz({{"a", "1"}, {"b", "2"}}), std::nullopt},
        {"archive without files", tar_gz({{"dir", "", true}}), std::nullopt},
        {"damaged archive", tar_gz({{"kelmora", program}}).substr(0, 30), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = program_from_artifact(c.artifact, "kelmora");
        if (c.program) {
            ASSERT_TRUE(got) << c.what << ": " << got.error();
            EXPECT_EQ(*got, *c.program) << c.what;
        } else {
            EXPECT_FALSE(got) << c.what;
        }
    }
}

TEST(ReplaceExecutable, ReplacesInOneStepAndMakesItExecutable) {
    testing::TempDir dir;
    auto target = dir.path() / "kelmora";
    std::ofstream(target) << "old program";
    fs::permissions(target, fs::perms(0750));
    ASSERT_TRUE(replace_executable(target, "new program"));
    EXPECT_EQ(read(target), "new program");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"});

    // A file that was not executable becomes so for its owner.
    fs::permissions(target, fs::perms(0644));
    ASSERT_TRUE(replace_executable(target, "newer"));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0744u);
}

TEST(ReplaceExecutable, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    testing::TempDir dir;
    auto target = dir.path() / "kelmora";
    std::ofstream(target) << "old program";
    std::expected<void, std::string> r;
    {
        testing::FileSizeLimit limit(16);
        r = replace_executable(target, std::string(4096, 'x'));
    }
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("cannot write"), std::string::npos) << r.error();
    EXPECT_EQ(read(target), "old program");
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"});
}

TEST(ReplaceExecutable, AFolderWithoutWriteAccessLeavesTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    testing::TempDir dir;
    auto target = dir.path() / "kelmora";
    std::ofstream(target) << "old program";
    fs::permissions(dir.path(), fs::perms(0555));
    auto r = replace_executable(target, "new program");
    fs::permissions(dir.path(), fs::perms(0755));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("cannot write beside"), std::string::npos) << r.error();
    EXPECT_EQ(read(target), "old program");
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"});
}

TEST(ReplaceExecutable, RefusesWhatIsNoInstalledFile) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "folder");
    EXPECT_FALSE(replace_executable(dir.path() / "missing", "x"));
    EXPECT_FALSE(replace_executable(dir.path() / "folder", "x"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace kelmora::update
