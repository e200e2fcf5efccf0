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

// What a restore may write: the entries' sizes together stay below the free space of the data
// folder less a margin, and the entry count is bounded.
struct RestoreLimits {
    std::uint64_t free_bytes = 0;
    std::uint64_t margin = std::uint64_t{256} << 20;
    std::size_t max_entries = 50000;
    // The free space of the file system that holds `dir` (0 when it cannot be read).
    static RestoreLimits for_folder(const std::filesystem::path& dir);
    std::uint64_t budget() const { return free_bytes > margin ? free_bytes - margin : 0; }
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
std::expected<void, std::string> extract_database(ZipReader& zip,
                                                  const std::filesystem::path& target,
                                                  const RestoreLimits& limits);

}  // namespace kelmora::backup
