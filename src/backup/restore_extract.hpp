#pragma once
// The parts of a restore that touch files: entry names that are safe to write, extraction into a
// staging folder, and the final swap of the staged database and folders into place.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "backup/zip.hpp"

namespace kelmora::backup {

// False for a name that could reach outside its folder: an absolute path, an empty or ".."
// component, a backslash, a drive prefix ("C:") or a NUL.
bool safe_entry_name(std::string_view name);

// "_restore_staging" in the data directory, removed with everything in it when the object goes.
class Staging {
  public:
    explicit Staging(const std::filesystem::path& app_data_dir);
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    std::filesystem::path db() const { return root_ / "kelmora.db"; }
    std::filesystem::path images() const { return root_ / "images"; }
    std::filesystem::path logos() const { return root_ / "logos"; }

    // Creates empty staging folders (a leftover of an earlier start is removed first).
    std::expected<void, std::string> prepare();
    // Moves the staged database and folders into place; on failure what was moved is put back
    // (the database from `safety`), so the old data stays whole.
    std::expected<void, std::string> commit(const std::filesystem::path& db_path,
                                            const std::filesystem::path& images_dir,
                                            const std::filesystem::path& logos_dir,
                                            const std::filesystem::path& safety);

  private:
    std::filesystem::path root_;
};

// Extracts every entry of the archive into the staging folders in one pass. Fails (with the text to
// log) on an unsafe name, an entry that cannot be read or written, a missing database entry or a
// database entry that is not an SQLite database.
std::expected<void, std::string> extract_to_staging(ZipReader& zip, const Staging& staging);

}  // namespace kelmora::backup
