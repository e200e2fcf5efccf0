// Installing an artifact over an executable: the program out of the artifact, and the one-step
// replacement that leaves the old file whole on every failure.
#include <archive.h>
#include <archive_entry.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "base/unique_fd.hpp"
#include "support/file_size_limit.hpp"
#include "support/fixture.hpp"
#include "support/package_database.hpp"
#include "update/install.hpp"
#include "update/package_owner.hpp"
#include "util.hpp"

namespace kelmora::update {
namespace {

namespace fs = std::filesystem;

// One member to be packed by `tar_gz`. A directory leaves `data` empty, so its header declares
// size 0.
struct Entry {
    std::string path;
    std::string data;
    bool directory = false;
};

// A tar.gz in memory.
std::string tar_gz(const std::vector<Entry>& entries) {
    // The write callback holds a pointer to `out`, so it has to outlive the archive handle, which
    // is freed just before the return.
    std::string out;
    ::archive* a = archive_write_new();
    // Filter and format have to be chosen before the archive is opened, as the opening sets up the
    // gzip stage in front of the callback.
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open(
        a, &out, nullptr,
        [](::archive*, void* user, const void* buf, size_t n) -> la_ssize_t {
            // Returning the full `n` tells libarchive that the whole block was taken; a negative
            // value would mean failure.
            static_cast<std::string*>(user)->append(static_cast<const char*>(buf), n);
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        // The size goes into the tar header, which precedes the data, and libarchive writes no
        // more data than the header declared.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        archive_write_header(a, entry);
        archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    // Closing writes the end-of-archive blocks and flushes the gzip stream into `out`. Reading
    // `out` before this would give a cut-off archive.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

TEST(ProgramFromArtifact, PlainFilesAndArchives) {
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the E of ELF would be read as part of `\x7f`.
    const std::string program =
        "\x7f"
        "ELF the program";
    // The rules behind the cases: an artifact that is no archive is the program itself; in an
    // archive the file whose last path part is the wanted name wins, even inside a folder and
    // beside other files; failing that, a lone file is taken whatever its name. With "a" and "b"
    // there is no way to choose, so that is refused. The damaged case keeps the first 30 bytes, so
    // the gzip stream breaks off.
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
    // 0750 differs from the usual modes of a new file, so finding it again shows that the mode was
    // carried over from the old program.
    fs::permissions(target, fs::perms(0750));
    ASSERT_TRUE(replace_executable(target, "new program"));
    EXPECT_EQ(testing::file_text(target), "new program");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that `st_mode` also holds.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"});

    // A file that was not executable becomes so for its owner.
    fs::permissions(target, fs::perms(0644));
    // Only the owner's execute bit is added: 0644 | 0100 = 0744. Group and others stay at read.
    ASSERT_TRUE(replace_executable(target, "newer"));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0744u);
}

TEST(ReplaceExecutable, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    testing::TempDir dir;
    auto target = dir.path() / "kelmora";
    std::ofstream(target) << "old program";
    // A default `std::expected<void, …>` counts as success, so the check below passes only if the
    // call really returned an error.
    std::expected<void, std::string> r;
    {
        // The old text of 11 bytes was written before the limit, and the 4096 new bytes go far
        // beyond 16, so the failure comes while writing. The block confines the limit to this one
        // call.
        testing::FileSizeLimit limit(16);
        r = replace_executable(target, std::string(4096, 'x'));
    }
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("cannot write"), std::string::npos) << r.error();
    EXPECT_EQ(testing::file_text(target), "old program");
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"});
}

TEST(ReplaceExecutable, AFolderWithoutWriteAccessLeavesTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    testing::TempDir dir;
    auto target = dir.path() / "kelmora";
    std::ofstream(target) << "old program";
    // Only the folder loses write access; the file's own mode is untouched. The failure therefore
    // shows that the new program is first written as a separate file next to the old one.
    fs::permissions(dir.path(), fs::perms(0555));
    auto r = replace_executable(target, "new program");
    // Restored before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the folder read-only.
    fs::permissions(dir.path(), fs::perms(0755));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("cannot write beside"), std::string::npos) << r.error();
    EXPECT_EQ(testing::file_text(target), "old program");
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"});
}

// What `check_replaceable(target)` answers ("" when it passes) to a user who may not write the
// target's folder, as with a program installed for all users. Root writes anywhere, so under root
// a child process that has become "nobody" asks about a folder root owns (0755, as /usr/bin);
// any other user asks about its own folder made read-only.
std::string checked_by_another_user(const fs::path& target) {
    // Turns the result into plain text, so that the same answer can be returned directly or sent
    // through a pipe from the child.
    auto answer = [&] {
        auto r = check_replaceable(target);
        return r ? std::string() : r.error();
    };
    const fs::path folder = target.parent_path();
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms(0555));
        std::string text = answer();
        fs::permissions(folder, fs::perms(0755));
        return text;
    }
    // Others may enter and list the folder but not write to it, which is what the child will meet
    // as "nobody".
    fs::permissions(folder, fs::perms(0755));
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    // After the fork both processes hold both ends of the pipe; these owners close the parent's
    // copies on every return path.
    UniqueFd from_child(fds[0]), to_parent(fds[1]);
    pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // The order matters: once `setuid` has given up root, the process may no longer change its
        // groups. Clearing the supplementary groups keeps root's groups from granting access.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        // The child leaves through `_exit`, so it runs no destructors or exit handlers; the
        // temporary folder and the test run belong to the parent.
        std::string text = answer();
        ::_exit(write_all(to_parent.get(), text) ? 0 : 3);
    }
    // A read reports the end only when every write end is closed. If the parent kept its own copy
    // open, the loop below would wait forever.
    to_parent.close();
    std::string text;
    char buf[512];
    // Reads until the child's end closes, and before waiting for it, so that a text larger than
    // the pipe's buffer cannot block the child.
    for (ssize_t n; (n = ::read(from_child.get(), buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that could not change user (2) or send its text (3) must not pass for an empty
    // answer, which means success. The raw wait status is shown: on Linux exit code 2 appears as
    // 512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return cat("the child ended with ", status);
    return text;
}

TEST(CheckReplaceable, NamesTheFolderThatCannotTakeTheNewProgram) {
    testing::TempDir dir;
    auto target = dir.path() / "kelmora";
    std::ofstream(target) << "old program";
    auto advice = "; install the new version the way this one was installed";

    // The owner's own check comes first, to show that the folder is replaceable before access is
    // taken away.
    ASSERT_TRUE(check_replaceable(target));
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"}) << "the probe is removed";

    EXPECT_EQ(checked_by_another_user(target),
              cat("the folder ", dir.path().string(),
                  " that holds the program cannot be written (Permission denied)", advice));
    EXPECT_EQ(testing::file_text(target), "old program");
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"kelmora"});

    // The program's folder was removed while it ran.
    auto gone = dir.path() / "gone";
    // `gone` was never created, which gives the same "No such file or directory" as a folder
    // removed later.
    EXPECT_EQ(check_replaceable(gone / "kelmora").error(),
              cat("the folder ", gone.string(),
                  " that holds the program cannot be written (No such file or directory)", advice));
}

// Root writes into any folder: what keeps it from replacing a packaged program is asking dpkg.
TEST(CheckReplaceable, RefusesAProgramThatAnInstalledPackageOwns) {
    testing::TempDir dir;
    const fs::path folder = dir.path() / "usr-bin";
    fs::create_directory(folder);
    for (const char* name : {"kelmora", "other", "kel*"}) std::ofstream(folder / name) << "program";
    fs::create_directory_symlink(folder, dir.path() / "link");
    // The database lists the folder as well as the program. "other" lies in that folder and still
    // passes, so owning a folder does not mean owning what is in it.
    testing::PackageDatabase packages({folder, folder / "kelmora"});
    // The refusal repeats the path as the caller gave it: asked through "link", it names the
    // link's path although the package lists the one under "usr-bin".
    auto refusal = [&](const fs::path& p) {
        return cat("the program ", p.string(),
                   " belongs to the package kelmora; install the new version with the package "
                   "manager");
    };
    // Read as a pattern, "kel*" would also match the packaged "kelmora" and be refused; the file
    // really has that name and no package lists it.
    struct Case {
        fs::path target;
        std::string answer;  // "" when it passes
    } cases[] = {
        {folder / "kelmora", refusal(folder / "kelmora")},
        {dir.path() / "link" / "kelmora", refusal(dir.path() / "link" / "kelmora")},
        {folder / "other", ""},
        // A name that dpkg would read as a pattern names only itself.
        {folder / "kel*", ""},
    };
    for (const auto& c : cases) {
        auto r = check_replaceable(c.target);
        EXPECT_EQ(r ? std::string() : r.error(), c.answer) << c.target;
    }
    EXPECT_EQ(testing::file_text(folder / "kelmora"), "program");
}

TEST(CheckReplaceable, ADpkgThatCannotAnswerRefusesAndNoDpkgPasses) {
    testing::TempDir dir;
    auto target = dir.path() / "kelmora";
    std::ofstream(target) << "program";
    {
        // The text replaces the package's entry with one that dpkg-query cannot parse. An
        // unreadable database means refusal, because ownership stays unknown.
        testing::PackageDatabase broken({target}, "no field here\n\n");
        auto r = check_replaceable(target);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().starts_with(cat("cannot tell whether the package manager owns ",
                                              target.string(), " (dpkg-query ended with 2: ")))
            << r.error();
    }
    // This database does list the target, so a dpkg-query that could be found would lead to a
    // refusal. Passing shows that the missing command alone decides.
    testing::PackageDatabase packages({target});
    // Copied into a string, as `setenv` may invalidate the pointer that `getenv` returned.
    std::string path = std::getenv("PATH");
    setenv("PATH", dir.path().c_str(), 1);  // no dpkg-query there
    auto r = check_replaceable(target);
    // Restored before the check, so that later tests find their commands again.
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(r) << r.error();
}

// The system's own database: a program of a package is found under the path it was installed
// at and through the links of a merged /usr.
TEST(OwningPackage, AsksTheSystemsDpkg) {
    if (!fs::exists("/var/lib/dpkg/status"))
        GTEST_SKIP() << "no dpkg on this system";
    // An error becomes "none" here and fails the comparison, just as a missing owner does.
    EXPECT_EQ(owning_package("/bin/sh").value_or("none"), std::optional<std::string>("dash"));
    testing::TempDir dir;
    std::ofstream(dir.path() / "kelmora") << "x";
    auto none = owning_package(dir.path() / "kelmora");
    ASSERT_TRUE(none) << none.error();
    // The outer value says that dpkg answered, the empty inner one that no package owns the file;
    // a failed query would be an error instead.
    EXPECT_EQ(*none, std::nullopt);
}

TEST(ReplaceExecutable, RefusesWhatIsNoInstalledFile) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "folder");
    EXPECT_FALSE(replace_executable(dir.path() / "missing", "x"));
    EXPECT_FALSE(replace_executable(dir.path() / "folder", "x"));
    // A refused call must not create the file it was asked to replace.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace kelmora::update
