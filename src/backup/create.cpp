#include "backup/create.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "backup/time.hpp"
#include "backup/zip.hpp"
#include "sqlite/query.hpp"
#include "base/unique_fd.hpp"
#include "util.hpp"

namespace kelmora::backup {

namespace {

std::mutex& creation_mutex() {
    static std::mutex m;
    return m;
}

// Removes the temporary files of a run on every way out; after a successful rename the partial
// archive is gone already.
struct RemoveOnExit {
    std::filesystem::path temp_db, partial_zip;
    ~RemoveOnExit() {
        std::error_code ec;
        std::filesystem::remove(temp_db, ec);
        std::filesystem::remove(partial_zip, ec);
    }
};

struct ReadFailure {
    bool opening;
    std::string text;
};

std::expected<std::vector<std::uint8_t>, ReadFailure> read_whole(
    const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return std::unexpected(ReadFailure{true, std::strerror(errno)});
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            return std::unexpected(ReadFailure{false, std::strerror(errno)});
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}

// The copy, the archive, and the files SQLite keeps beside a copy it is writing.
bool is_temp_backup_name(std::string_view name) {
    static constexpr std::string_view kTempSuffixes[] = {".db", ".zip", ".db-journal", ".db-wal",
                                                         ".db-shm"};
    return name.starts_with("_temp_backup_") &&
           std::any_of(std::begin(kTempSuffixes), std::end(kTempSuffixes),
                       [&](std::string_view suffix) { return name.ends_with(suffix); });
}

AppError fail(const char* step, const std::string& cause) {
    return AppError::other(cat(step, cause));
}

// Adds every regular file under `folder` as "<prefix>/<relative path>"; returns the count.
Result<std::uint64_t> add_folder(ZipWriter& zip, const std::filesystem::path& folder,
                                 const char* prefix, std::time_t mtime) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return 0;
    std::uint64_t count = 0;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    std::filesystem::recursive_directory_iterator it(folder, options, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        std::error_code type_ec;
        if (!std::filesystem::is_regular_file(path, type_ec))
            continue;
        // A backup folder chosen inside a walked folder would otherwise put every earlier
        // archive, and the copy being written, into each new one.
        auto file_name = path.filename().native();
        if (is_archive_name(file_name) || is_temp_backup_name(file_name))
            continue;
        auto relative = path.lexically_relative(folder);
        if (relative.empty())
            relative = path;
        std::string name = cat(prefix, "/", path_text(relative));
        auto bytes = read_whole(path);
        if (!bytes)
            return std::unexpected(
                fail(bytes.error().opening ? "Failed to open file: " : "Failed to read file: ",
                     bytes.error().text));
        if (auto ok = zip.begin_entry(name, bytes->size(), mtime); !ok)
            return std::unexpected(fail("Failed to add file to ZIP: ", ok.error()));
        if (auto ok = zip.write(*bytes); !ok)
            return std::unexpected(fail("Failed to write file to ZIP: ", ok.error()));
        ++count;
    }
    return count;
}

// The folders whose files the archive holds, with their names inside it.
std::array<std::pair<const std::filesystem::path*, const char*>, 2> walked_folders(
    const DataPaths& data) {
    return {{{&data.images_dir, "images"}, {&data.logos_dir, "logos"}}};
}

// `path` absolute, with links and "." and ".." resolved as far as it exists.
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec)
        absolute = path;
    auto out = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : out;
}

bool lies_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto [in_folder, in_path] =
        std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return in_folder == folder.end();
}

}  // namespace

Result<void> check_backup_folder(const DataPaths& data, const std::filesystem::path& folder) {
    if (folder.empty())
        return {};
    auto chosen = resolved(folder);
    for (auto [walked, prefix] : walked_folders(data))
        if (lies_within(chosen, resolved(*walked)))
            return std::unexpected(AppError::invalid_input(cat(
                "The backup folder cannot lie inside the ", prefix, " folder of the data folder (",
                path_text(*walked), "): every backup would hold the ones before it")));
    return {};
}

Result<BackupResult> create_backup(const DataPaths& data, const std::filesystem::path& backup_dir) {
    std::lock_guard one_at_a_time(creation_mutex());
    auto started = std::chrono::steady_clock::now();

    std::error_code ec;
    create_private_directories(backup_dir, ec);
    if (ec)
        return std::unexpected(fail("Failed to create backup directory: ", ec.message()));

    auto now = Clock::now();
    auto stamp = archive_stamp(now);
    auto archive_path = backup_dir / cat("kelmora_backup_", stamp, ".zip");
    RemoveOnExit temps{backup_dir / cat("_temp_backup_", stamp, ".db"),
                       backup_dir / cat("_temp_backup_", stamp, ".zip")};
    // VACUUM INTO writes into an empty file, which keeps the mode it was made with: the copy of
    // the database is its owner's alone.
    if (auto made = make_private_file(temps.temp_db); !made)
        return std::unexpected(fail("Failed to create temp db: ", made.error()));

    {
        // A missing database is an error: opening without create never archives a new empty file.
        auto conn = sqlite::Connection::open(data.db_file, sqlite::Create::No);
        if (!conn)
            return std::unexpected(
                fail("Failed to open database for backup: ", conn.error().message));
        // The target is a bound parameter, so no path can change the statement.
        auto copied = sqlite::exec(*conn, "VACUUM INTO ?1", temps.temp_db.native());
        if (!copied)
            return std::unexpected(fail("VACUUM INTO failed: ", copied.error().message));
    }

    auto zip = ZipWriter::create(temps.partial_zip);
    if (!zip)
        return std::unexpected(fail("Failed to create backup ZIP: ", zip.error()));
    auto mtime = zip_entry_time(Clock::to_time_t(Clock::now()));

    auto db_bytes = read_whole(temps.temp_db);
    if (!db_bytes)
        return std::unexpected(fail("Failed to read temp db: ", db_bytes.error().text));
    if (auto ok = zip->begin_entry("kelmora.db", db_bytes->size(), mtime); !ok)
        return std::unexpected(fail("Failed to add db to ZIP: ", ok.error()));
    if (auto ok = zip->write(*db_bytes); !ok)
        return std::unexpected(fail("Failed to write db to ZIP: ", ok.error()));
    db_bytes->clear();
    db_bytes->shrink_to_fit();
    std::filesystem::remove(temps.temp_db, ec);

    std::uint64_t count = 0;
    for (auto [folder, prefix] : walked_folders(data))
        count += KELMORA_TRY(add_folder(*zip, *folder, prefix, mtime));

    if (auto ok = zip->finish(); !ok)
        return std::unexpected(fail("Failed to finish ZIP: ", ok.error()));
    // On the disk before it gets its name, and the name with it: after "backup-completed" a
    // power cut never leaves an empty or torn archive.
    if (auto ok = sync_file(temps.partial_zip); !ok)
        return std::unexpected(fail("Failed to finish ZIP: ", ok.error()));
    std::filesystem::rename(temps.partial_zip, archive_path, ec);
    if (ec)
        return std::unexpected(fail("Failed to finish ZIP: ", ec.message()));
    if (auto ok = sync_folder(backup_dir); !ok)
        return std::unexpected(fail("Failed to finish ZIP: ", ok.error()));

    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    return BackupResult{true, "Backup completed successfully", path_text(archive_path),
                        static_cast<std::uint64_t>(elapsed.count()), count};
}

std::size_t sweep_temp_backups(const std::filesystem::path& dir,
                               std::filesystem::file_time_type older_than) {
    // No creation of this process runs meanwhile, so every temporary file seen is a leftover (a
    // file's time comes from a coarser clock than `older_than`, so the time alone cannot tell).
    std::lock_guard no_creation(creation_mutex());
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().native();
        std::error_code entry_ec;
        // Only regular files, not followed through links, and only from before this run.
        if (!is_temp_backup_name(name) || !it->is_regular_file(entry_ec) ||
            it->is_symlink(entry_ec))
            continue;
        auto when = it->last_write_time(entry_ec);
        if (entry_ec || when >= older_than)
            continue;
        if (std::filesystem::remove(it->path(), entry_ec))
            ++removed;
    }
    return removed;
}

}  // namespace kelmora::backup
