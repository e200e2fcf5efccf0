/*
 * Gets the new program out of an update artifact, tests whether the installed one may be replaced,
 * and swaps the new bytes in. Unpacking works in memory alone, and its result has the form that
 * replace_executable takes. replace_executable does not ask about package ownership itself, so a
 * caller that cares must run check_replaceable first. Failures come back as texts that name the
 * path or the cause.
 */
#include "update/install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "base/files.hpp"
#include "base/unique_fd.hpp"
#include "update/package_owner.hpp"
#include "util.hpp"

namespace kelmora::update {

namespace {

struct ReaderDeleter {
    void operator()(::archive* a) const { archive_read_free(a); }
};

// libarchive returns null when it has recorded no error text, and a std::string must not be built
// from null.
std::string archive_error(::archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "unknown archive error";
}

std::string errno_text(std::string_view what) {
    return cat(what, ": ", std::strerror(errno));
}

// The casts matter where char is signed: the byte 0x8b would read as -117 and not equal 139. The
// size test comes first, so an empty or one-byte input is simply not gzip.
bool is_gzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// Zero from archive_read_data ends this entry, not the archive. On a negative result the bytes
// gathered so far are dropped, so a partial program is not returned.
std::expected<std::string, std::string> read_entry(::archive* a) {
    std::string data;
    char buf[64 * 1024];
    for (;;) {
        la_ssize_t n = archive_read_data(a, buf, sizeof buf);
        if (n < 0)
            return std::unexpected(archive_error(a));
        if (n == 0)
            return data;
        data.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::expected<std::string, std::string> program_from_artifact(std::string_view artifact,
                                                              std::string_view executable_name) {
    // Everything without the gzip mark passes through unchanged, an uncompressed tar included.
    if (!is_gzip(artifact))
        return std::string(artifact);
    std::unique_ptr<::archive, ReaderDeleter> a(archive_read_new());
    if (!a)
        return std::unexpected(std::string("out of memory"));
    // Only gzip and tar are enabled, so libarchive rejects other formats inside the compressed
    // data.
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_memory(a.get(), artifact.data(), artifact.size()) != ARCHIVE_OK)
        return std::unexpected(cat("not a readable tar.gz archive: ", archive_error(a.get())));
    std::optional<std::string> first;
    int regular_files = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        int rc = archive_read_next_header(a.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // After ARCHIVE_WARN the entry is still usable; any other code apart from OK and the end
        // stops the search.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
            return std::unexpected(cat("damaged tar.gz archive: ", archive_error(a.get())));
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const char* path = archive_entry_pathname(entry);
        std::string_view name = path ? path : "";
        // Only the last path component is compared: `dist/bin/tool` becomes `tool`.
        if (auto slash = name.rfind('/'); slash != std::string_view::npos)
            name.remove_prefix(slash + 1);
        bool wanted = name == executable_name;
        // The wanted file is not counted. With README, LICENSE and `tool`, README is read and kept
        // as count 1, LICENSE makes 2 and is skipped unread, and `tool` is returned at once.
        if (!wanted && ++regular_files > 1)
            continue;
        auto data = read_entry(a.get());
        if (!data)
            return std::unexpected(cat("damaged tar.gz archive: ", data.error()));
        if (wanted)
            return std::move(*data);
        first = std::move(*data);
    }
    // Reaching this point means no name matched, so the count covers all regular files. With two
    // or more, the choice would be a guess, and the kept first one is not used.
    if (regular_files == 1 && first)
        return std::move(*first);
    return std::unexpected(cat("the archive holds no file named ", executable_name));
}

namespace {

// The name of the new program while it is written beside the installed one.
std::string temporary_beside(const std::filesystem::path& target) {
    // mkstemp needs the six X at the very end and overwrites them in place.
    return target.parent_path() / cat(".", target.filename(), ".update-XXXXXX");
}

}  // namespace

std::expected<void, std::string> check_replaceable(const std::filesystem::path& installed) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::absolute(installed, ec);
    if (ec)
        return std::unexpected(cat("cannot resolve ", installed, ": ", ec.message()));
    std::string probe = temporary_beside(target);
    // mkstemp writes the chosen name into `probe`, which the unlink below relies on. Creating a
    // real file also catches a read-only file system, which permission bits would not show.
    UniqueFd fd(::mkstemp(probe.data()));
    if (fd.get() < 0)
        return std::unexpected(cat("the folder ", target.parent_path().string(),
                                   " that holds the program cannot be written (",
                                   std::strerror(errno),
                                   "); install the new version the way this one was installed"));
    fd.close();
    ::unlink(probe.c_str());
    // Root may write anywhere, but a program that a package installed is the package manager's:
    // replaced behind its back, it would fail the package's verification and be overwritten by
    // the next upgrade.
    auto owner = owning_package(target);
    // Two levels are tested: a failed lookup refuses the replacement just as a found owner does,
    // and only a lookup that succeeds with no owner passes.
    if (!owner)
        return std::unexpected(cat("cannot tell whether the package manager owns ", target.string(),
                                   " (", owner.error(), ")"));
    if (*owner)
        return std::unexpected(cat("the program ", target.string(), " belongs to the package ",
                                   **owner, "; install the new version with the package manager"));
    return {};
}

std::expected<void, std::string> replace_executable(const std::filesystem::path& installed,
                                                    std::string_view program) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::absolute(installed, ec);
    if (ec)
        return std::unexpected(cat("cannot resolve ", installed, ": ", ec.message()));
    // The mode read here carries over to the new file: 0755 stays 0755, 04755 loses set-user-ID
    // and becomes 0755, and 0644 becomes 0744.
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return std::unexpected(errno_text(cat("cannot read ", target)));
    if (!S_ISREG(st.st_mode))
        return std::unexpected(cat(target, " is not a regular file"));

    // The installed file's permissions, and executable for its owner in any case.
    mode_t mode = (st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)) | S_IXUSR;
    auto replaced = replace_file_atomically(
        target, program, {.unique_tag = ".update-", .mode = mode, .folder_sync_required = false});
    if (replaced)
        return {};
    return std::unexpected(
        describe(replaced.error(), target,
                 {.create = "cannot write beside {path}: {error}",
                  .mode = "cannot make {temp} executable: {error}",
                  .write = "cannot write {temp}: {error}",
                  .short_write = "the new program was not written whole to {temp}",
                  .rename = "cannot replace {path}: {error}",
                  .sync_folder = ""}));
}

}  // namespace kelmora::update
