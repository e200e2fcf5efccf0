/*
 * Replaces, flushes, reads and restricts files through plain POSIX calls, with UniqueFd closing
 * each descriptor on every way out. A replacement goes through fixed steps: make the temporary
 * file, set its mode, write and flush it, check its size, close it, rename it, flush the folder.
 * The order is what keeps the old content whole until the new is on the disk. A failing step is
 * handed back as a ReplaceError, which describe() turns into the caller's wording. The other
 * helpers return the system's text for errno, so errno must be read before another call can change
 * it.
 */
#include "base/files.hpp"
#include "base/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

namespace kelmora {

namespace {
std::string cat_error(const std::filesystem::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}
}  // namespace

std::string ReplaceError::message() const {
    return std::strerror(error);
}

std::expected<void, ReplaceError> replace_file_atomically(const std::filesystem::path& path,
                                                          std::string_view bytes,
                                                          const ReplaceOptions& options) {
    // The temporary file is in the same folder as the target, since rename cannot move a file from
    // one file system to another.
    std::string temp;
    int raw = -1;
    if (options.unique_tag.empty()) {
        // This name is the same for each call on one path, so two replacements of that path
        // running at once would write into one temporary file; such callers pass a unique_tag.
        temp = path.native() + ".tmp";
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } else {
        // With the tag ".new-", "/data/a.json" gives "/data/.a.json.new-XXXXXX". mkostemp needs
        // the six X at the very end and overwrites them in this buffer, so afterwards `temp` holds
        // the real name.
        temp = (path.parent_path() /
                ("." + path.filename().string() + std::string(options.unique_tag) + "XXXXXX"))
                   .native();
        raw = ::mkostemp(temp.data(), O_CLOEXEC);
    }
    UniqueFd out(raw);
    if (!out.valid())
        return std::unexpected(ReplaceError{ReplaceError::Step::Create, errno, temp});
    // Ends a step that failed while the temporary file still exists. errno is saved first, because
    // close and unlink may overwrite it.
    auto fail = [&](ReplaceError::Step step) {
        int err = errno;
        out.close();
        ::unlink(temp.c_str());
        return std::unexpected(ReplaceError{step, err, temp});
    };
    // A temporary file left over from before keeps the mode it had: it is set in any case.
    if (::fchmod(out.get(), options.mode.value_or(0600)) != 0)
        return fail(ReplaceError::Step::Mode);
    // The content must be flushed before the rename: otherwise a power cut could leave the new
    // name pointing at data that never reached the disk.
    if (!write_all(out.get(), bytes) || ::fsync(out.get()) != 0)
        return fail(ReplaceError::Step::Write);
    // Compares the size the system reports with what was asked for. A wrong size sets no errno, so
    // EIO stands in for it, also when fstat itself failed.
    struct stat written {};
    if (::fstat(out.get(), &written) != 0 || written.st_size != static_cast<off_t>(bytes.size())) {
        errno = EIO;
        return fail(ReplaceError::Step::ShortWrite);
    }
    // Closing can still report a write error, so it comes before the rename, while the old file is
    // untouched. The close inside fail() then does nothing.
    if (!out.close())
        return fail(ReplaceError::Step::Close);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(ReplaceError::Step::Rename);
    // The new name is on the disk only once the folder is.
    auto folder = path.parent_path();
    // A bare name such as "a.json" has an empty parent path, which means the current folder.
    UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // This does not go through fail(): the rename has happened, so `path` already has the new
    // content and no temporary file is left to remove. The caller gets an error although the
    // replacement is in place.
    if ((!dir.valid() || ::fsync(dir.get()) != 0) && options.folder_sync_required)
        return std::unexpected(ReplaceError{ReplaceError::Step::SyncFolder, errno, temp});
    return {};
}

std::string describe(const ReplaceError& error, const std::filesystem::path& path,
                     const ReplaceWording& wording) {
    using Step = ReplaceError::Step;
    // Write and Close have no branch of their own and share wording.write.
    std::string_view text = error.step == Step::Create       ? wording.create
                            : error.step == Step::Mode       ? wording.mode
                            : error.step == Step::ShortWrite ? wording.short_write
                            : error.step == Step::Rename     ? wording.rename
                            : error.step == Step::SyncFolder ? wording.sync_folder
                                                             : wording.write;
    const std::pair<std::string_view, std::string> parts[] = {
        {"{path}", path.string()},
        {"{folder}", path.parent_path().string()},
        {"{temp}", error.temp},
        {"{error}", error.message()},
    };
    std::string out;
    // One pass from left to right. An inserted value goes straight to `out` and is not searched
    // again, so a path that itself contains "{error}" stays as it is. With "{path}: {error}",
    // "a.json" and a full disk the result is "a.json: No space left on device". Braces around an
    // unknown name are copied character by character.
    while (!text.empty()) {
        bool replaced = false;
        for (const auto& [name, value] : parts) {
            if (text.starts_with(name)) {
                out += value;
                text.remove_prefix(name.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

// Uses the default options, so the new file gets mode 0600 whatever the mode of the one it
// replaces, and a failed folder flush counts as a failure.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes) {
    auto replaced = replace_file_atomically(path, bytes);
    if (!replaced)
        return std::unexpected(replaced.error().message());
    return {};
}

namespace {

// Shared by sync_file and sync_folder. Reading rights are enough, as fsync does not need a
// descriptor open for writing; an empty path is the current folder.
std::expected<void, std::string> sync_path(const std::filesystem::path& path, int flags) {
    UniqueFd fd(::open(path.empty() ? "." : path.c_str(), flags | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return std::unexpected(std::string(std::strerror(errno)));
    return {};
}

}  // namespace

std::expected<void, std::string> sync_file(const std::filesystem::path& path) {
    return sync_path(path, O_RDONLY);
}

std::expected<void, std::string> sync_folder(const std::filesystem::path& folder) {
    return sync_path(folder, O_RDONLY | O_DIRECTORY);
}

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return std::unexpected(std::string(std::strerror(errno)));
    std::string text;
    char buf[8192];
    // Reads until end of file instead of trusting a size asked for beforehand. An interrupted read
    // is repeated; another error drops what was read so far. An empty file gives an empty string,
    // not an error.
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::unexpected(std::string(std::strerror(errno)));
        if (n == 0)
            return text;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

std::expected<void, std::string> make_private_file(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail when `path` is a symbolic link, so the link's target is not
    // truncated. The mode given here counts only for a new file, hence the fchmod for one that was
    // there already.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() || ::fchmod(fd.get(), 0600) != 0 || !fd.close())
        return std::unexpected(std::string(std::strerror(errno)));
    return {};
}

void create_private_directories(const std::filesystem::path& path, std::error_code& ec) {
    // create_directories returns true only when it made the folder, so one that existed keeps its
    // mode. Parents made on the way are not changed here, only `path` itself.
    if (std::filesystem::create_directories(path, ec))
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
}

namespace {

// Returns the failure's text, or nothing when the entry is fine or was changed.
std::optional<std::string> restrict_one(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return cat_error(path, errno);
    // Links must be left out here because chmod would follow them and change the target.
    if (S_ISLNK(st.st_mode) || (st.st_mode & 077) == 0)
        return std::nullopt;
    // Keeps the owner's bits and the special bits: 0644 becomes 0600 and 0750 becomes 0700.
    if (::chmod(path.c_str(), st.st_mode & 07700) != 0)
        return cat_error(path, errno);
    return std::nullopt;
}

}  // namespace

// Keeps the first failure and carries on with the remaining entries; an error of the directory
// iterator itself ends the walk.
std::expected<void, std::string> restrict_to_owner(const std::filesystem::path& root) {
    std::optional<std::string> first = restrict_one(root);
    std::error_code ec;
    // symlink_status does not follow links, so a root that is a link, a plain file or missing ends
    // here with its own result.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(root, ec)))
        return first ? std::expected<void, std::string>(std::unexpected(std::move(*first)))
                     : std::expected<void, std::string>();
    std::filesystem::recursive_directory_iterator it(root, ec), end;
    if (ec && !first)
        first = root.string() + ": " + ec.message();
    // Each folder is restricted before the increment enters it; this works because the owner's
    // bits stay.
    for (; !ec && it != end; it.increment(ec)) {
        auto failed = restrict_one(it->path());
        if (failed && !first)
            first = std::move(failed);
    }
    if (ec && !first)
        first = root.string() + ": " + ec.message();
    if (first)
        return std::unexpected(std::move(*first));
    return {};
}

std::expected<bool, std::string> has_sqlite_header(const std::filesystem::path& path) {
    char head[kSqliteHeader.size()] = {};
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return std::unexpected(std::string(std::strerror(errno)));
    ssize_t n = ::read(fd.get(), head, sizeof head);
    // A file shorter than the header is a plain false, and so is a failed read. The comparison is
    // by length, since the header ends in a zero byte that belongs to it.
    return n == static_cast<ssize_t>(sizeof head) &&
           std::string_view(head, sizeof head) == kSqliteHeader;
}

// A link whose target is gone counts as absent.
bool exists_at(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace kelmora
