#include "backup/restore.hpp"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <boost/json/parse.hpp>

#include "backup/config.hpp"
#include "backup/listing.hpp"
#include "backup/replace_file.hpp"
#include "backup/restore_extract.hpp"
#include "backup/time.hpp"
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

void fail(std::string_view text) {
    log::error(kLogTarget, text);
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

// The archive named by the marker, or nullopt (logged) when the marker is unusable.
std::optional<std::string> marker_archive(const fs::path& marker) {
    std::ifstream in(marker, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        fail(cat("Failed to read pending_restore.json: ", std::strerror(errno)));
        return std::nullopt;
    }
    boost::system::error_code ec;
    auto value = boost::json::parse(text.str(), ec);
    if (ec) {
        fail(cat("Failed to parse pending_restore.json: ", ec.message()));
        return std::nullopt;
    }
    const auto* obj = value.if_object();
    const auto* member = obj ? obj->if_contains("backup_path") : nullptr;
    if (!member || !member->is_string()) {
        fail("No backup_path in pending_restore.json");
        return std::nullopt;
    }
    return std::string(member->get_string());
}

}  // namespace

void execute_pending_restore(const DataPaths& data) {
    const fs::path& app_data_dir = data.data_dir;
    const fs::path& db_path = data.db_file;
    auto marker_path = app_data_dir / kMarkerFileName;
    if (!exists_at(marker_path))
        return;
    RemoveMarker remove_marker{marker_path};
    log::info(kLogTarget, "Found pending restore, executing...");

    auto archive_text = marker_archive(marker_path);
    if (!archive_text)
        return;
    fs::path archive = *archive_text;
    if (!exists_at(archive))
        return fail(cat("Backup file not found: ", *archive_text));

    auto safety = app_data_dir / kSafetyCopyName;
    std::error_code ec;
    if (exists_at(db_path)) {
        if (auto folded = fold_log(db_path); !folded)
            return fail(cat("Failed to create safety backup: ", folded.error()));
        fs::copy_file(db_path, safety, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return fail(cat("Failed to create safety backup: ", ec.message()));
        log::info(kLogTarget, cat("Created safety backup at ", path_text(safety)));
    }

    auto zip = ZipReader::open(archive);
    if (!zip) {
        const char* step = zip.error().stage == ZipReader::Stage::Open
                               ? "Failed to open backup ZIP: "
                               : "Failed to read backup ZIP: ";
        return fail(cat(step, zip.error().text));
    }

    Staging staging(data);
    if (auto ok = staging.prepare(); !ok)
        return fail(ok.error());
    if (auto ok = extract_to_staging(*zip, staging); !ok)
        return fail(ok.error());
    if (auto ok = staging.commit(data, safety); !ok)
        return fail(ok.error());

    fs::remove(safety, ec);
    log::info(kLogTarget, cat("Restore completed successfully from: ", *archive_text));
}

}  // namespace kelmora::backup
