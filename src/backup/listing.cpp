/*
 * Turns a folder of archives into descriptions and decides from them which archives go. Each file
 * with an archive name is opened and its entries walked; the results are sorted newest first, and
 * listing and pruning both work on that order. Unreadable files never enter the list, so pruning
 * neither counts nor removes them. Tightening permissions goes by name alone and so reaches them
 * too.
 */
#include "backup/listing.hpp"

#include <algorithm>
#include <system_error>

#include "backup/config.hpp"
#include "base/files.hpp"
#include "backup/time.hpp"
#include "backup/zip.hpp"
#include "log.hpp"
#include "util.hpp"

namespace kelmora::backup {

// Walks the entries to the end, so an error at any of them fails the whole call. An archive
// without a database entry is still described, with isValid false.
Result<BackupInfo> backup_info(const std::filesystem::path& archive) {
    auto zip = ZipReader::open(archive);
    if (!zip) {
        const char* step = zip.error().stage == ZipReader::Stage::Open
                               ? "Failed to open backup file: "
                               : "Invalid ZIP file: ";
        return std::unexpected(AppError::other(cat(step, zip.error().text)));
    }
    BackupInfo info;
    std::uint64_t images = 0;
    for (;;) {
        auto entry = zip->next();
        if (!entry)
            return std::unexpected(AppError::other(cat("Invalid ZIP file: ", entry.error())));
        if (!*entry)
            break;
        const auto& e = **entry;
        // An encrypted entry counts for nothing: an archive whose kelmora.db is encrypted stays
        // invalid.
        if (e.encrypted)
            continue;
        if (e.name == "kelmora.db") {
            info.isValid = true;
        } else if ((e.name.starts_with("images/") || e.name.starts_with("logos/")) &&
                   !e.name.ends_with('/') && !e.name.ends_with('\\')) {
            // Names ending in a slash are folders: "images/a.png" counts, "images/" does not.
            ++images;
        }
    }
    info.filename = path_text(archive.filename());
    info.createdAt = created_at_from_name(info.filename);
    std::error_code ec;
    auto size = std::filesystem::file_size(archive, ec);
    if (ec)
        return std::unexpected(
            AppError::other(cat("Failed to read file metadata: ", ec.message())));
    info.size = size;
    info.path = path_text(archive);
    info.imageCount = images;
    return info;
}

namespace {

struct Listed {
    BackupInfo info;
    std::filesystem::path path;  // the real path; info.path is its lossy text
};

Result<std::vector<Listed>> list_archives(const std::filesystem::path& dir) {
    std::vector<Listed> out;
    if (!exists_at(dir))
        return out;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    if (ec)
        return std::unexpected(
            AppError::other(cat("Failed to read backup directory: ", ec.message())));
    // An error partway ends the walk, and the archives found so far are still returned.
    for (; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().native();
        if (!is_valid_utf8(name) || !is_archive_name(name))
            continue;
        auto info = backup_info(dir / name);
        if (info)
            out.push_back({std::move(*info), dir / name});
    }
    // createdAt is compared as text and an empty one sorts last, so undated archives never push a
    // dated one past the limit.
    std::stable_sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) {
        return a.info.createdAt > b.info.createdAt;
    });
    return out;
}

}  // namespace

Result<std::vector<BackupInfo>> list_backups(const std::filesystem::path& dir) {
    auto listed = KELMORA_TRY(list_archives(dir));
    std::vector<BackupInfo> out;
    out.reserve(listed.size());
    for (auto& l : listed) out.push_back(std::move(l.info));
    return out;
}

Result<void> prune_old_backups(const std::filesystem::path& dir, std::uint32_t limit,
                               const std::optional<std::filesystem::path>& keep) {
    auto list = KELMORA_TRY(list_archives(dir));
    // With limit 7 and nine archives, indexes 7 and 8 are looked at; one passed over here is not
    // made up for by removing another.
    for (std::size_t i = limit; i < list.size(); ++i) {
        const auto& [info, path] = list[i];
        // A name without a valid time may be a copy the user made; it is never removed.
        if (info.createdAt.empty())
            continue;
        // Only file names are compared, because `keep` may be built from an archive's text form,
        // whose folder part can differ from the real path.
        if (keep && path.filename() == keep->filename())
            continue;
        if (!exists_at(path))
            continue;
        std::error_code ec;
        std::filesystem::remove(path, ec);
        log::info(kLogTarget, cat("Removed old backup: ", info.filename));
    }
    return {};
}

void restrict_archives(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().native();
        if (!name.starts_with("kelmora_backup_") || !name.ends_with(".zip"))
            continue;
        if (auto ok = restrict_to_owner(it->path()); !ok)
            log::error(kLogTarget, cat("Could not make a backup archive private: ", ok.error()));
    }
}

}  // namespace kelmora::backup
