#include "backup/restore_extract.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "backup/config.hpp"
#include "backup/replace_file.hpp"
#include "backup/unique_fd.hpp"
#include "log.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::backup {

namespace fs = std::filesystem;

bool safe_entry_name(std::string_view name) {
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        auto part = name.substr(start, end - start);
        // An empty part ("a//b") would make the rest of the name absolute; only a folder's
        // trailing slash may leave one.
        if (part == ".." || (part.empty() && end != name.size()))
            return false;
        bool drive = part.size() >= 2 && part[1] == ':' &&
                     ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
        if (drive)
            return false;
        start = end + 1;
    }
    return true;
}

namespace {

struct EntryFailure {
    bool reading;
    std::string text;
};

// Streams the current entry into a new file at `path`.
std::expected<void, EntryFailure> write_entry(ZipReader& zip, const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid())
        return std::unexpected(EntryFailure{false, std::strerror(errno)});
    std::optional<std::string> write_error;
    auto read = zip.read([&](std::span<const std::uint8_t> bytes) -> ZipStatus {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                write_error = std::strerror(errno);
                return std::unexpected(*write_error);
            }
            done += static_cast<std::size_t>(n);
        }
        return {};
    });
    bool closed = fd.close();
    if (write_error)
        return std::unexpected(EntryFailure{false, *write_error});
    if (!read)
        return std::unexpected(EntryFailure{true, read.error()});
    if (!closed)
        return std::unexpected(EntryFailure{false, std::strerror(errno)});
    return {};
}

// The file must carry the SQLite header and pass the engine's quick check.
std::expected<void, std::string> check_sqlite_file(const fs::path& path) {
    char header[16] = {};
    {
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid())
            return std::unexpected(std::string(std::strerror(errno)));
        ssize_t n = ::read(fd.get(), header, sizeof header);
        if (n != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
            return std::unexpected(std::string("the file has no SQLite header"));
    }
    auto conn = sqlite::Connection::open(path, sqlite::Create::No);
    if (!conn)
        return std::unexpected(conn.error().message);
    auto st = conn->prepare("PRAGMA quick_check");
    if (!st)
        return std::unexpected(st.error().message);
    auto row = st->step();
    if (!row)
        return std::unexpected(row.error().message);
    if (!*row || st->column_text(0) != "ok")
        return std::unexpected(*row ? st->column_text(0) : std::string("no result"));
    return {};
}

std::string file_failure(const std::string& name, const std::string& text) {
    return cat("Failed to restore file from backup: ", name, ": ", text);
}

}  // namespace

std::expected<void, std::string> extract_to_staging(ZipReader& zip, const Staging& staging) {
    bool have_db = false;
    for (;;) {
        auto next = zip.next();
        if (!next)
            return std::unexpected(cat("Failed to read backup ZIP: ", next.error()));
        if (!*next)
            break;
        const ZipEntry& e = **next;
        // One crafted name is enough to distrust the whole archive.
        if (!safe_entry_name(e.name))
            return std::unexpected(cat("Unsafe entry name in backup ZIP: ", e.name));
        if (e.name == "kelmora.db") {
            if (have_db)
                continue;
            if (e.encrypted)
                return std::unexpected(std::string(
                    "Failed to extract database: DB not found in ZIP: the entry is encrypted"));
            auto written = write_entry(zip, staging.db());
            if (!written)
                return std::unexpected(cat("Failed to extract database: ",
                                           written.error().reading
                                               ? "Failed to read DB from ZIP: "
                                               : "Failed to write restored DB: ",
                                           written.error().text));
            have_db = true;
            continue;
        }
        fs::path target;
        std::string_view rest;
        if (e.name.starts_with("images/")) {
            target = staging.images();
            rest = std::string_view(e.name).substr(7);
        } else if (e.name.starts_with("logos/")) {
            target = staging.logos();
            rest = std::string_view(e.name).substr(6);
        } else {
            continue;
        }
        if (rest.empty() || e.name.ends_with('/') || !e.regular)
            continue;
        if (e.encrypted)
            return std::unexpected(file_failure(e.name, "the entry is encrypted"));
        fs::path relative = std::string(rest);
        if (!relative.is_relative())
            return std::unexpected(cat("Unsafe entry name in backup ZIP: ", e.name));
        auto file = target / relative;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec)
            return std::unexpected(file_failure(e.name, ec.message()));
        if (auto written = write_entry(zip, file); !written)
            return std::unexpected(file_failure(e.name, written.error().text));
    }
    if (!have_db)
        return std::unexpected(
            std::string("Failed to extract database: DB not found in ZIP: specified file not found "
                        "in archive"));
    if (auto ok = check_sqlite_file(staging.db()); !ok)
        return std::unexpected(
            cat("Failed to extract database: the database entry is not an SQLite database: ",
                ok.error()));
    return {};
}

Staging::Staging(const DataPaths& data) : staged_(DataPaths::under(data.restore_staging)) {}

Staging::~Staging() {
    std::error_code ec;
    fs::remove_all(staged_.data_dir, ec);
}

std::expected<void, std::string> Staging::prepare() {
    std::error_code ec;
    fs::remove_all(staged_.data_dir, ec);
    for (const auto& dir : {images(), logos()}) {
        fs::create_directories(dir, ec);
        if (ec)
            return std::unexpected(cat("Failed to prepare the restore folder: ", ec.message()));
    }
    return {};
}

std::expected<void, std::string> Staging::commit(const DataPaths& target, const fs::path& safety) {
    const fs::path& db_path = target.db_file;
    std::error_code ec;
    bool had_db = fs::exists(db_path, ec);
    fs::rename(db(), db_path, ec);
    if (ec)
        return std::unexpected(cat("Failed to write restored DB: ", ec.message()));
    // A journal left beside the old file would be replayed into the restored one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        auto side = db_path;
        side += suffix;
        fs::remove(side, ec);
    }

    struct Swap {
        fs::path staged, target, old;
        bool moved_old = false;
    };
    std::vector<Swap> swaps{{images(), target.images_dir, staged_.data_dir / "old_images"},
                            {logos(), target.logos_dir, staged_.data_dir / "old_logos"}};
    std::string failure;
    std::size_t done = 0;
    for (; done < swaps.size(); ++done) {
        auto& s = swaps[done];
        if (fs::exists(s.target, ec)) {
            fs::rename(s.target, s.old, ec);
            if (ec) {
                failure = cat("Failed to replace ", path_text(s.target), ": ", ec.message());
                break;
            }
            s.moved_old = true;
        }
        fs::rename(s.staged, s.target, ec);
        if (ec) {
            failure = cat("Failed to replace ", path_text(s.target), ": ", ec.message());
            if (s.moved_old)
                fs::rename(s.old, s.target, ec);
            break;
        }
    }
    if (failure.empty())
        return {};

    // Put back what was moved: earlier folders, then the database.
    for (std::size_t i = 0; i < done; ++i) {
        auto& s = swaps[i];
        fs::remove_all(s.target, ec);
        if (s.moved_old)
            fs::rename(s.old, s.target, ec);
    }
    if (had_db && fs::exists(safety, ec)) {
        fs::copy_file(safety, db_path, fs::copy_options::overwrite_existing, ec);
        log::info(kLogTarget, "Rolled back to safety backup");
    } else if (!had_db) {
        fs::remove(db_path, ec);
    }
    return std::unexpected(failure);
}

}  // namespace kelmora::backup
