#include "backup/restore.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include <boost/json/parse.hpp>

#include "backup/config.hpp"
#include "backup/listing.hpp"
#include "base/files.hpp"
#include "backup/restore_extract.hpp"
#include "backup/restore_swap.hpp"
#include "backup/time.hpp"
#include "backup/zip.hpp"
#include "db/schema_check.hpp"
#include "log.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::backup {

namespace fs = std::filesystem;

Result<RestoreResult> request_restore(const fs::path& app_data_dir, const fs::path& archive) {
    auto info = KELMORA_TRY(backup_info(archive));
    if (!info.isValid)
        return std::unexpected(
            AppError::invalid_input("Backup file does not contain a valid database"));
    // The database entry is checked now, so that a foreign or newer one is refused before the
    // restore is even marked.
    auto zip = ZipReader::open(archive);
    if (!zip)
        return std::unexpected(
            AppError::other(cat("Failed to open backup ZIP: ", zip.error().text)));
    auto probe = app_data_dir / "_restore_check.db";
    auto checked = extract_database(*zip, probe, RestoreLimits::for_folder(app_data_dir));
    std::error_code ec;
    fs::remove(probe, ec);
    // Lack of room, or a write the disk refused, says nothing against the archive.
    if (!checked && !checked.error().archive_fault)
        return std::unexpected(AppError::other(std::move(checked.error().text)));
    if (!checked)
        return std::unexpected(AppError::invalid_input(
            cat("Backup file does not contain a valid database: ", checked.error().text)));
    PendingRestore marker{path_text(archive), rfc3339_utc(Clock::now())};
    auto written = replace_file(app_data_dir / kMarkerFileName, pretty_json(marker));
    if (!written)
        return std::unexpected(
            AppError::other(cat("Failed to write pending_restore.json: ", written.error())));
    return RestoreResult{true,
                         "Restore marked as pending. Restart the app to complete the restore."};
}

namespace {

struct RemoveMarker {
    fs::path path;
    ~RemoveMarker() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

RestoreOutcome fail(std::string text) {
    log::error(kLogTarget, text);
    return {.failure = std::move(text)};
}

// Folds the write-ahead log into the database file, so that a copy of the file alone holds every
// committed change. A log that cannot be folded is never left behind unread: the restore stops.
std::expected<void, std::string> fold_log(const fs::path& db_path) {
    auto log_path = db_path;
    log_path += "-wal";
    std::error_code ec;
    auto log_size = fs::file_size(log_path, ec);
    if (ec || log_size == 0)
        return {};
    auto conn = sqlite::Connection::open(db_path, sqlite::Create::No);
    if (!conn)
        return std::unexpected(conn.error().message);
    // The pragma yields one row: busy, frames in the log, frames copied.
    auto busy = sqlite::query_row(*conn, "PRAGMA wal_checkpoint(TRUNCATE)",
                                  sqlite::column<std::int64_t>(0));
    if (!busy)
        return std::unexpected(busy.error().message);
    if (*busy != 0)
        return std::unexpected(std::string("the database is in use"));
    return {};
}

// The archive named by the marker, or why the marker is unusable.
std::expected<std::string, std::string> marker_archive(const fs::path& marker) {
    std::ifstream in(marker, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad())
        return std::unexpected(cat("Failed to read pending_restore.json: ", std::strerror(errno)));
    boost::system::error_code ec;
    auto value = boost::json::parse(text.str(), ec);
    if (ec)
        return std::unexpected(cat("Failed to parse pending_restore.json: ", ec.message()));
    const auto* obj = value.if_object();
    const auto* member = obj ? obj->if_contains("backup_path") : nullptr;
    if (!member || !member->is_string())
        return std::unexpected(std::string("No backup_path in pending_restore.json"));
    return std::string(member->get_string());
}

}  // namespace

RestoreOutcome execute_pending_restore(const DataPaths& t, std::optional<RestoreLimits> limits) {
    auto marker_path = t.data_dir / kMarkerFileName;
    // A swap an earlier start left half done is settled before anything else.
    if (exists_at(swap_plan_file(t))) {
        auto resumed = resume_swap(t);
        std::error_code ec;
        fs::remove(marker_path, ec);
        return resumed;
    }
    if (!exists_at(marker_path))
        return {};
    RemoveMarker remove_marker{marker_path};
    log::info(kLogTarget, "Found pending restore, executing...");

    auto archive_text = marker_archive(marker_path);
    if (!archive_text)
        return fail(std::move(archive_text.error()));
    fs::path archive = *archive_text;
    if (!exists_at(archive))
        return fail(cat("Backup file not found: ", *archive_text));

    auto safety = t.data_dir / kSafetyCopyName;
    std::error_code ec;
    if (exists_at(t.db_file)) {
        if (auto folded = fold_log(t.db_file); !folded)
            return fail(cat("Failed to create safety backup: ", folded.error()));
        fs::copy_file(t.db_file, safety, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            ec = std::error_code(sync_file(safety) ? 0 : EIO, std::generic_category());
        if (ec) {
            // A part of a copy restores nothing and takes the room the start still needs.
            std::error_code ignored;
            fs::remove(safety, ignored);
            return fail(cat("Failed to create safety backup: ", ec.message()));
        }
        log::info(kLogTarget, cat("Created safety backup at ", path_text(safety)));
    }

    auto zip = ZipReader::open(archive);
    if (!zip) {
        const char* step = zip.error().stage == ZipReader::Stage::Open
                               ? "Failed to open backup ZIP: "
                               : "Failed to read backup ZIP: ";
        return fail(cat(step, zip.error().text));
    }

    Staging staging(t);
    if (auto ok = staging.prepare(); !ok)
        return fail(ok.error());
    auto bounds = limits ? *limits : RestoreLimits::for_folder(t.data_dir);
    if (auto ok = extract_to_staging(*zip, staging, bounds); !ok)
        return fail(ok.error());
    if (auto ok = swap_in(t, *archive_text); !ok)
        return fail(ok.error());
    // The staging folder now holds the previous data until the restored database has opened.
    staging.keep();
    return {.archive = std::move(*archive_text)};
}

void RestoreNotice::set(std::string reason) const {
    std::lock_guard lock(mutex_);
    reason_ = std::move(reason);
}

std::optional<std::string> RestoreNotice::take() const {
    std::lock_guard lock(mutex_);
    return std::exchange(reason_, std::nullopt);
}

sqlite::Result<sqlite::Connection> restore_and_open(const DataPaths& t, const OpenDatabase& open,
                                                    const RestoreNotice& notice,
                                                    std::optional<RestoreLimits> limits) {
    auto [archive, failure] = execute_pending_restore(t, limits);
    if (failure)
        notice.set(std::move(*failure));
    auto conn = open(t.db_file);
    if (!archive)
        return conn;
    std::expected<void, std::string> works;
    if (!conn)
        works = std::unexpected(conn.error().message);
    else
        works = db::check_current_schema(*conn);
    if (works) {
        confirm_swap(t);
        log::info(kLogTarget, cat("Restore completed successfully from: ", *archive));
        return conn;
    }
    conn = std::unexpected(sqlite::Error{});  // closes the restored file before it moves
    auto text = cat("The restored database could not be opened, the previous data is put back: ",
                    works.error());
    log::error(kLogTarget, text);
    notice.set(std::move(text));
    undo_swap(t);
    return open(t.db_file);
}

}  // namespace kelmora::backup
