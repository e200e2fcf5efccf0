#pragma once
// The parts of a restore that touch files: entry names that are safe to write, extraction into a
// staging folder, and the final swap of the staged database and folders into place.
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

// "_restore_staging" in the data directory, removed with everything in it when the object goes.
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
    // Moves the staged database and folders into place; on failure what was moved is put back
    // (the database from `safety`), so the old data stays whole.
    std::expected<void, std::string> commit(const DataPaths& target,
                                            const std::filesystem::path& safety);

  private:
    DataPaths staged_;  // the data directory's layout under its "_restore_staging"
};

// Extracts every entry of the archive into the staging folders in one pass. Fails (with the text to
// log) on an unsafe name, an entry that cannot be read or written, a missing database entry or a
// database entry that is not an SQLite database.
std::expected<void, std::string> extract_to_staging(ZipReader& zip, const Staging& staging);

}  // namespace kelmora::backup
