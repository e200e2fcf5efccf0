/*
 * Reads a backup archive entry by entry and writes the wanted ones to disk, stopping at the first
 * refusal. extract_to_staging unpacks the database, images and logos for a real restore, while
 * extract_database takes just the database so that a request can be checked early. Both pass
 * entries through a Budget before write_entry streams them out, then run check_database_entry on
 * the finished file. Staging::prepare must run before extract_to_staging, which expects the
 * staging folder to exist. A refusal leaves partly written files behind; the Staging destructor,
 * or the caller of extract_database, clears them.
 */
#include "backup/restore_extract.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "backup/config.hpp"
#include "base/files.hpp"
#include "db/schema_check.hpp"
#include "log.hpp"
#include "sqlite/query.hpp"
#include "base/unique_fd.hpp"
#include "util.hpp"

namespace kelmora::backup {

namespace fs = std::filesystem;

bool safe_entry_name(std::string_view name) {
    if (name.empty() || name.front() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The bound is `<=` so that the part after a trailing slash is looked at too. "images/" gives
    // "images", then an empty part with end == 7 == size, which passes. In "a//b" the empty part
    // ends at 2, not at 4, so the name is refused.
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        auto part = name.substr(start, end - start);
        // An empty part ("a//b") would make the rest of the name absolute; only a folder's
        // trailing slash may leave one.
        if (part == ".." || (part.empty() && end != name.size()))
            return false;
        // Tested on each component, not just the first, so "images/C:x" is refused as well.
        bool drive = part.size() >= 2 && part[1] == ':' &&
                     ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
        if (drive)
            return false;
        start = end + 1;
    }
    return true;
}

namespace {

// `reading` tells a fault of the archive from a failed write on the disk; extract_database turns
// that into archive_fault. `not_sqlite` selects the wording in database_failure.
struct EntryFailure {
    bool reading;
    std::string text;
    bool not_sqlite = false;
};

// Streams the current entry into a new file at `path`, refusing more bytes than `declared`. With
// `sqlite_header` the first bytes must be the SQLite header before anything is written.
std::expected<void, EntryFailure> write_entry(ZipReader& zip, const fs::path& path,
                                              std::uint64_t declared, bool sqlite_header) {
    // O_NOFOLLOW makes the open fail if the last component is a symbolic link, so the data cannot
    // land elsewhere. O_TRUNC lets a later entry of the same name replace the earlier one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(EntryFailure{false, std::strerror(errno)});
    // Set by the callbacks before they abort the read. It is looked at before the reader's own
    // error, because an aborted read would otherwise count as an archive fault even when the disk
    // refused the write.
    std::optional<EntryFailure> failure;
    std::uint64_t total = 0;
    std::string head;  // the first bytes, held back until the header is known
    auto put = [&](const std::uint8_t* data, std::size_t size) -> bool {
        if (write_all(fd, std::string_view(reinterpret_cast<const char*>(data), size)))
            return true;
        failure = EntryFailure{false, std::strerror(errno)};
        return false;
    };
    auto read = zip.read([&](std::span<const std::uint8_t> bytes) -> ZipStatus {
        total += bytes.size();
        // Checked before the chunk is written, so no more than the size the budget admitted
        // reaches the disk.
        if (total > declared) {
            failure = EntryFailure{true, "the entry is longer than its header says"};
            return std::unexpected(failure->text);
        }
        // The header may arrive split over several chunks. With a 16-byte header and chunks of 10
        // and 20 bytes, the first is held back whole; the second gives 6 bytes to complete it,
        // then the 16 held bytes are written, followed by the remaining 14.
        if (sqlite_header && head.size() < kSqliteHeader.size()) {
            std::size_t take = std::min(kSqliteHeader.size() - head.size(), bytes.size());
            head.append(reinterpret_cast<const char*>(bytes.data()), take);
            bytes = bytes.subspan(take);
            if (head.size() < kSqliteHeader.size())
                return {};
            if (head != kSqliteHeader) {
                failure = EntryFailure{true, "the file has no SQLite header", true};
                return std::unexpected(failure->text);
            }
            if (!put(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()))
                return std::unexpected(failure->text);
        }
        if (!put(bytes.data(), bytes.size()))
            return std::unexpected(failure->text);
        return {};
    });
    // An entry that ends inside the header never reaches the comparison above; without this test
    // an empty or very short one would count as written. A failed read keeps its own error.
    if (read && sqlite_header && head.size() < kSqliteHeader.size())
        failure = EntryFailure{true, "the file has no SQLite header", true};
    // Closed before any return so that the descriptor is released on each path. A close can report
    // a late write error, and its errno is read below, so nothing that may change errno belongs in
    // between.
    bool closed = ::close(fd) == 0;
    if (failure)
        return std::unexpected(*failure);
    if (!read)
        return std::unexpected(EntryFailure{true, read.error()});
    if (!closed)
        return std::unexpected(EntryFailure{false, std::strerror(errno)});
    return {};
}

// The file must carry the SQLite header and pass the engine's quick check.
std::expected<void, std::string> check_sqlite_file(const fs::path& path) {
    // SQLite opens a zero-length file as an empty database, so a successful open alone proves
    // nothing; the header is tested first.
    auto header = has_sqlite_header(path);
    if (!header)
        return std::unexpected(std::move(header.error()));
    if (!*header)
        return std::unexpected(std::string("the file has no SQLite header"));
    auto conn = sqlite::Connection::open(path, sqlite::Create::No);
    if (!conn)
        return std::unexpected(conn.error().message);
    auto st = conn->prepare("PRAGMA quick_check");
    if (!st)
        return std::unexpected(st.error().message);
    auto row = st->step();
    if (!row)
        return std::unexpected(row.error().message);
    // A sound database yields the single row "ok"; otherwise the first row describes a problem and
    // becomes the error text.
    if (!*row || st->column_text(0) != "ok")
        return std::unexpected(*row ? st->column_text(0) : std::string("no result"));
    return {};
}

// A sound SQLite file that is a database of this program.
std::expected<void, std::string> check_database_entry(const fs::path& path) {
    if (auto ok = check_sqlite_file(path); !ok)
        return std::unexpected(cat("the database entry is not an SQLite database: ", ok.error()));
    auto conn = sqlite::Connection::open(path, sqlite::Create::No);
    if (!conn)
        return std::unexpected(conn.error().message);
    if (auto ours = db::check_own_database(*conn); !ours)
        return std::unexpected(cat("the database entry is not a Kelmora database: ", ours.error()));
    return {};
}

// Counts entries and sizes against the limits as the archive is read.
class Budget {
  public:
    explicit Budget(const RestoreLimits& limits) : limits_(limits) {}
    // The entry's size, once it fits; why not otherwise.
    std::expected<std::uint64_t, DatabaseRefusal> admit(const ZipEntry& e, bool written) {
        // Skipped entries count too, so the limit also bounds how long an archive is scanned. With
        // a limit of 50000, the 50001st entry is refused.
        if (++entries_ > limits_.max_entries)
            return std::unexpected(DatabaseRefusal{
                true, cat("Too many entries in backup ZIP: more than ", limits_.max_entries)});
        if (!written)
            return 0;
        // Without a declared size there is nothing to budget, and write_entry would have no bound
        // to enforce.
        if (!e.size)
            return std::unexpected(
                DatabaseRefusal{true, cat("Backup ZIP entry without a size: ", e.name)});
        constexpr auto kMost = std::numeric_limits<std::uint64_t>::max();
        // The sum saturates instead of wrapping round to a small number that would fit. The
        // saturated value fails fits(), since its margin can no longer be left free.
        std::uint64_t total = *e.size > kMost - used_ ? kMost : used_ + *e.size;
        // The whole total is compared with the free space measured at the start. With 10,000,000
        // bytes free and 6,000,000 used, an entry of 2,000,000 fits: the margin is 2,000,000 and
        // exactly that remains. One byte more is refused, and not as an archive fault.
        if (!limits_.fits(total))
            return std::unexpected(DatabaseRefusal{
                false, cat("Not enough free space to restore the backup: ", e.name, " needs ",
                           *e.size, " bytes, ", limits_.free_bytes, " are free and ",
                           limits_.margin_for(total), " must stay free")});
        used_ = total;
        return *e.size;
    }

  private:
    // Held by reference, so the limits must outlive the budget.
    const RestoreLimits& limits_;
    std::size_t entries_ = 0;
    std::uint64_t used_ = 0;
};

std::string database_failure(const EntryFailure& f) {
    // Tested before `reading`, because a header failure sets both flags.
    if (f.not_sqlite)
        return cat("Failed to extract database: the database entry is not an SQLite database: ",
                   f.text);
    return cat(
        "Failed to extract database: ",
        f.reading ? "Failed to read DB from ZIP: " : "Failed to write restored DB: ", f.text);
}

std::string file_failure(const std::string& name, const std::string& text) {
    return cat("Failed to restore file from backup: ", name, ": ", text);
}

}  // namespace

std::expected<void, std::string> extract_to_staging(ZipReader& zip, const Staging& staging,
                                                    const RestoreLimits& limits) {
    bool have_db = false;
    Budget budget(limits);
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
            // The first database entry wins. Later ones are admitted as unwritten, so they count
            // as entries but take no space, and are then skipped.
            auto size = budget.admit(e, !have_db);
            if (!size)
                return std::unexpected(std::move(size.error().text));
            if (have_db)
                continue;
            if (e.encrypted)
                return std::unexpected(std::string(
                    "Failed to extract database: DB not found in ZIP: the entry is encrypted"));
            auto written = write_entry(zip, staging.db(), *size, true);
            if (!written)
                return std::unexpected(database_failure(written.error()));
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
        }
        // Folders, entries not marked regular and names outside the two prefixes are passed over
        // without an error. "images/a/b.png" is wanted and leaves "a/b.png" as `rest`.
        bool wanted = !target.empty() && !rest.empty() && !e.name.ends_with('/') && e.regular;
        auto size = budget.admit(e, wanted);
        if (!size)
            return std::unexpected(std::move(size.error().text));
        if (!wanted)
            continue;
        if (e.encrypted)
            return std::unexpected(file_failure(e.name, "the entry is encrypted"));
        fs::path relative = std::string(rest);
        // Joining an absolute path with `/` would discard `target`, so this guards the join
        // itself, beyond the name check above.
        if (!relative.is_relative())
            return std::unexpected(cat("Unsafe entry name in backup ZIP: ", e.name));
        auto file = target / relative;
        std::error_code ec;
        create_private_directories(file.parent_path(), ec);
        if (ec)
            return std::unexpected(file_failure(e.name, ec.message()));
        if (auto written = write_entry(zip, file, *size, false); !written)
            return std::unexpected(file_failure(e.name, written.error().text));
    }
    if (!have_db)
        return std::unexpected(
            std::string("Failed to extract database: DB not found in ZIP: specified file not found "
                        "in archive"));
    // Runs after the loop, once the whole archive has been read, so a bad database fails the
    // restore even when the images and logos were extracted.
    if (auto ok = check_database_entry(staging.db()); !ok)
        return std::unexpected(cat("Failed to extract database: ", ok.error()));
    return {};
}

std::expected<void, DatabaseRefusal> extract_database(ZipReader& zip, const fs::path& target,
                                                      const RestoreLimits& limits) {
    Budget budget(limits);
    for (;;) {
        auto next = zip.next();
        if (!next)
            return std::unexpected(
                DatabaseRefusal{true, cat("Failed to read backup ZIP: ", next.error())});
        if (!*next)
            return std::unexpected(DatabaseRefusal{true, "DB not found in ZIP"});
        const ZipEntry& e = **next;
        // Entry names are not checked here because nothing is written under them: the output goes
        // to `target` alone, and reading stops at the first database entry.
        auto size = budget.admit(e, e.name == "kelmora.db");
        if (!size)
            return std::unexpected(std::move(size.error()));
        if (e.name != "kelmora.db")
            continue;
        if (e.encrypted)
            return std::unexpected(DatabaseRefusal{true, "the database entry is encrypted"});
        if (auto written = write_entry(zip, target, *size, true); !written)
            return std::unexpected(
                DatabaseRefusal{written.error().reading || written.error().not_sqlite,
                                database_failure(written.error())});
        if (auto checked = check_database_entry(target); !checked)
            return std::unexpected(DatabaseRefusal{true, std::move(checked.error())});
        return {};
    }
}

RestoreLimits RestoreLimits::for_folder(const fs::path& dir) {
    RestoreLimits limits;
    struct statvfs st {};
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; the cast widens
    // it before the multiplication. On failure free_bytes stays 0, and with the default margin
    // even an empty file is then refused.
    if (::statvfs(dir.c_str(), &st) == 0)
        limits.free_bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return limits;
}

Staging::Staging(const DataPaths& data) : staged_(DataPaths::under(data.restore_staging)) {}

Staging::~Staging() {
    // After a successful swap the folder holds the previous data and the plan needed to undo it,
    // so it must outlive this object.
    if (keep_)
        return;
    std::error_code ec;
    fs::remove_all(staged_.data_dir, ec);
}

std::expected<void, std::string> Staging::prepare() {
    std::error_code ec;
    fs::remove_all(staged_.data_dir, ec);
    // Both folders are made even if the archive has no images or logos, because swap_in renames
    // them into place unconditionally. Creating them also creates the staging folder that receives
    // the database.
    for (const auto& dir : {images(), logos()}) {
        create_private_directories(dir, ec);
        if (ec)
            return std::unexpected(cat("Failed to prepare the restore folder: ", ec.message()));
    }
    return {};
}

}  // namespace kelmora::backup
