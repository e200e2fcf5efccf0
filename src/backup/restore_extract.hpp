#pragma once
// The parts of a restore that touch files: entry names that are safe to write, extraction into a
// staging folder, and the final swap of the staged database and folders into place.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "backup/zip.hpp"
#include "data_paths.hpp"

namespace kelmora::backup {

// False for a name that could reach outside its folder: an absolute path, an empty or ".."
// component, a backslash, a drive prefix ("C:") or a NUL.
bool safe_entry_name(std::string_view name);

// What a restore may write: the entries' sizes together, with a margin in proportion to them,
// stay within the free space of the data folder, and the entry count is bounded.
struct RestoreLimits {
    std::uint64_t free_bytes = 0;
    // The margin is a quarter of what the restore writes, and never less than this: room for the
    // log of the restored database while it opens and migrates, and for the work after it.
    std::uint64_t min_margin = std::uint64_t{1} << 20;
    std::size_t max_entries = 50000;
    // The free space of the file system that holds `dir` (0 when it cannot be read).
    static RestoreLimits for_folder(const std::filesystem::path& dir);
    std::uint64_t margin_for(std::uint64_t written) const {
        return written / 4 > min_margin ? written / 4 : min_margin;
    }
    // Whether writing `written` bytes in all leaves the margin free.
    bool fits(std::uint64_t written) const {
        return written <= free_bytes && margin_for(written) <= free_bytes - written;
    }
};

// Why a restore's database entry was refused: a fault of the archive, or not (no room for it, or
// a write the disk refused), which says nothing against the archive.
struct DatabaseRefusal {
    bool archive_fault = true;
    std::string text;
};

// "_restore_staging" in the data directory, removed with everything in it when the object goes
// (unless kept: a recorded swap owns it then).
class Staging {
  public:
    explicit Staging(const DataPaths& data);
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    std::filesystem::path db() const { return staged_.db_file; }
    std::filesystem::path images() const { return staged_.images_dir; }
    std::filesystem::path logos() const { return staged_.logos_dir; }

    // Creates empty staging folders (a leftover of an earlier start is removed first).
    std::expected<void, std::string> prepare();

    void keep() { keep_ = true; }

  private:
    DataPaths staged_;  // the data directory's layout under its "_restore_staging"
    bool keep_ = false;
};

// Extracts every entry of the archive into the staging folders in one pass. Fails (with the text to
// log) on an unsafe name, an entry that cannot be read or written, an archive beyond the limits
// (too many entries, sizes beyond the budget, an entry longer than its header says), a missing
// database entry or a database entry that is not one of ours.
std::expected<void, std::string> extract_to_staging(ZipReader& zip, const Staging& staging,
                                                    const RestoreLimits& limits);

// Extracts only the database entry to `target` and checks it as a restore would.
std::expected<void, DatabaseRefusal> extract_database(ZipReader& zip,
                                                      const std::filesystem::path& target,
                                                      const RestoreLimits& limits);

}  // namespace kelmora::backup
