#include "db/data_files.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "util.hpp"

namespace kelmora::db {

sqlite::Result<void> check_database_file(const std::filesystem::path& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};  // absent (a new database), or not a file, which the opening refuses
    auto fail = [](std::string text) { return std::unexpected(sqlite::Error{0, std::move(text)}); };
    if (size == 0) {
        // SQLite takes an empty file for a new database and starts the log afresh, so the
        // changes a log beside it holds would be lost for good.
        auto wal = path;
        wal += "-wal";
        auto wal_size = std::filesystem::file_size(wal, ec);
        if (!ec && wal_size > 0)
            return fail(cat("The database ", path.string(), " is empty while its log ",
                            wal.string(), " holds ", wal_size,
                            " bytes of changes; both are left as they are"));
        return {};
    }
    constexpr std::string_view kHeader{"SQLite format 3\0", 16};
    char head[kHeader.size()] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};  // the opening gives the reason
    auto n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof head) || std::string_view(head, sizeof head) != kHeader)
        return fail(cat("The file ", path.string(), " is not a database; it is left as it is"));
    return {};
}

Result<void> create_data_dir(const std::filesystem::path& app_data_dir) {
    std::error_code ec;
    std::filesystem::create_directories(app_data_dir, ec);
    if (ec)
        return std::unexpected(
            AppError::other(cat("Failed to create app data dir: ", ec.message())));
    return {};
}

Result<void> check_writable(const std::filesystem::path& app_data_dir,
                            const std::filesystem::path& db_file) {
    auto probe = app_data_dir / ".write_check";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(AppError::other(cat("The data folder ", app_data_dir.string(),
                                                   " is not writable: ", std::strerror(errno))));
    ::close(fd);
    ::unlink(probe.c_str());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        auto file = db_file;
        file += suffix;
        fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
            return std::unexpected(AppError::other(
                cat("The database ", file.string(), " is read-only: ", std::strerror(errno))));
        }
    }
    return {};
}

Result<void> check_writable(sqlite::Connection& conn, const std::filesystem::path& db_file) {
    if (sqlite3_db_readonly(conn.raw(), "main") == 1)
        return std::unexpected(
            AppError::other(cat("The database ", db_file.string(), " is read-only")));
    return {};
}

}  // namespace kelmora::db
