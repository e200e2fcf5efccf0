/*
 * Replaces a file in one step, so that its name leads to the old contents or the new, never a mix:
 * the bytes go to a temporary file, are synced and take the name by rename, then the folder is
 * synced. Helpers for syncing, reading and testing files stand beside it; failed writes, syncs and
 * reads come back as the system's error text.
 */
#include "backup/replace_file.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kelmora::backup {

std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes) {
    auto temp = path;
    // In the same folder, so that the rename stays within one file system. Calls for one path
    // share this name and must not overlap.
    temp += ".tmp";
    {
        UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out.valid())
            return std::unexpected(std::string(std::strerror(errno)));
        if (!write_all(out.get(), bytes) || ::fsync(out.get()) != 0) {
            // Copied first, as unlink can change errno.
            std::string e = std::strerror(errno);
            ::unlink(temp.c_str());
            return std::unexpected(e);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::string e = ec.message();
        std::filesystem::remove(temp, ec);
        return std::unexpected(e);
    }
    // An error from here comes after the rename: the new contents are already in place.
    return sync_folder(path.parent_path());
}

namespace {

std::expected<void, std::string> sync_path(const std::filesystem::path& path, int flags) {
    // A bare file name has an empty parent path, which means the current folder.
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

bool exists_at(const std::filesystem::path& path) {
    // An error, such as a parent folder that may not be searched, answers false, as does a
    // dangling link.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace kelmora::backup
