#include "db/data_files.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/files.hpp"
#include "base/unique_fd.hpp"
#include "db/database.hpp"
#include "log.hpp"
#include "util.hpp"

namespace kelmora::db {

sqlite::Result<void> check_startup_database_file(const std::filesystem::path& path) {
    auto fail = [](std::string text) { return std::unexpected(sqlite::Error{0, std::move(text)}); };
    // SQLite takes a missing or empty file for a new database and starts the log afresh, so the
    // changes a log beside it holds would be lost for good.
    auto wal = path;
    wal += "-wal";
    std::error_code ec;
    auto wal_size = std::filesystem::file_size(wal, ec);
    bool wal_holds_changes = !ec && wal_size > 0;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
        if (wal_holds_changes)
            return fail(cat("The database ", path.string(), " is missing while its log ",
                            wal.string(), " holds ", wal_size,
                            " bytes of changes; the log is left as it is"));
        return {};  // a new database
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};  // not a file, which the opening refuses
    if (size == 0) {
        if (wal_holds_changes)
            return fail(cat("The database ", path.string(), " is empty while its log ",
                            wal.string(), " holds ", wal_size,
                            " bytes of changes; both are left as they are"));
        return {};
    }
    auto header = has_sqlite_header(path);
    if (!header)
        return {};  // the opening gives the reason
    if (!*header)
        return fail(cat("The file ", path.string(), " is not a database; it is left as it is"));
    return {};
}

Result<void> create_data_dir(const std::filesystem::path& app_data_dir) {
    std::error_code ec;
    std::filesystem::create_directories(app_data_dir, ec);
    if (ec)
        return std::unexpected(
            AppError::other(cat("Failed to create app data dir: ", ec.message())));
    // The folder and all in it are the user's alone; what an earlier version left readable by
    // others is tightened here, at every start.
    if (auto private_now = restrict_to_owner(app_data_dir); !private_now)
        log::error(kLogTarget, cat("Could not make the data folder private: ", private_now.error()));
    return {};
}

Result<void> check_writable(const std::filesystem::path& app_data_dir,
                            const std::filesystem::path& db_file) {
    auto probe = app_data_dir / ".write_check";
    UniqueFd written(
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!written.valid())
        return std::unexpected(AppError::other(cat("The data folder ", app_data_dir.string(),
                                                   " is not writable: ", std::strerror(errno))));
    written.close();
    ::unlink(probe.c_str());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        auto file = db_file;
        file += suffix;
        UniqueFd opened(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!opened.valid() && (errno == EACCES || errno == EPERM || errno == EROFS)) {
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
