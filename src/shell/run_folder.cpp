#include "shell/run_folder.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "util.hpp"

namespace kelmora::shell {

namespace {

constexpr std::string_view kPrefix = "kelmora-";

// The names mkdtemp makes of "kelmora-XXXXXX".
bool is_run_folder_name(std::string_view name) {
    if (name.size() != kPrefix.size() + 6 || !name.starts_with(kPrefix))
        return false;
    for (char c : name.substr(kPrefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

UniqueFd open_folder(const std::filesystem::path& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool lock(const UniqueFd& folder) {
    return ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0;
}

// Whether `path` still names the folder open as `folder` (a sweep may have removed it between
// mkdtemp and the lock).
bool still_there(const std::filesystem::path& path, const UniqueFd& folder) {
    struct stat at_path {};
    struct stat held {};
    return ::lstat(path.c_str(), &at_path) == 0 && ::fstat(folder.get(), &held) == 0 &&
           at_path.st_dev == held.st_dev && at_path.st_ino == held.st_ino;
}

}  // namespace

void remove_ended_run_folders(const std::filesystem::path& parent) {
    std::error_code ec;
    std::filesystem::directory_iterator it(parent, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        if (!is_run_folder_name(path.filename().native()))
            continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        UniqueFd folder = open_folder(path);
        // Held by a running program, or gone already.
        if (!folder.valid() || !lock(folder) || !still_there(path, folder))
            continue;
        std::error_code removed;
        std::filesystem::remove_all(path, removed);
    }
}

std::expected<RunFolder, std::string> RunFolder::make(const std::filesystem::path& parent) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    remove_ended_run_folders(parent);
    // Another start sweeping at the same moment may take a new folder before it is locked;
    // then it is gone or held, and another one is made.
    for (int attempt = 0;; ++attempt) {
        std::string pattern = (parent / cat(kPrefix, "XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            return std::unexpected(cat("cannot create ", pattern, ": ", std::strerror(errno)));
        std::filesystem::path path = pattern;
        UniqueFd folder = open_folder(path);
        if (folder.valid() && lock(folder) && still_there(path, folder))
            return RunFolder(std::move(path), std::move(folder));
        if (attempt == 10)
            return std::unexpected(cat("cannot lock ", pattern, ": ", std::strerror(errno)));
    }
}

RunFolder::~RunFolder() {
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace kelmora::shell
