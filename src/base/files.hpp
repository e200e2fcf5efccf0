#pragma once
// File helpers: replacing a file in one step, flushing, small reads.
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace kelmora {

// How a file is replaced: the temporary file's name, and the mode the new file gets.
struct ReplaceOptions {
    // Empty: the temporary file is `path` + ".tmp" (truncated when left over).
    // Else a new file of its own, "." + the file name + `unique_tag` + six random characters.
    std::string_view unique_tag = {};
    // Set on the temporary file before anything is written to it; none: 0600, the owner's alone.
    std::optional<mode_t> mode = std::nullopt;
    // Whether a failed flush of the folder after the rename fails the replacement.
    bool folder_sync_required = true;
};

// The step a replacement failed at, with the system's error number.
struct ReplaceError {
    enum class Step { Create, Mode, Write, ShortWrite, Close, Rename, SyncFolder };
    Step step;
    int error;
    std::string temp;             // the temporary file's path
    std::string message() const;  // the system's message for `error`
};

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a broken write
// never leaves a half-written file; the file and its folder are flushed to the disk, so a power
// cut never leaves an empty or torn file. A failed replacement removes its temporary file.
std::expected<void, ReplaceError> replace_file_atomically(const std::filesystem::path& path,
                                                          std::string_view bytes,
                                                          const ReplaceOptions& options = {});

// What a caller says for each step's failure; in each text "{path}" stands for the file replaced,
// "{folder}" for its folder, "{temp}" for the temporary file and "{error}" for the system's
// message.
struct ReplaceWording {
    std::string_view create;
    std::string_view mode;
    std::string_view write;  // also a failed flush or close
    std::string_view short_write;
    std::string_view rename;
    std::string_view sync_folder;
};
std::string describe(const ReplaceError& error, const std::filesystem::path& path,
                     const ReplaceWording& wording);

// The same, with the system's message as the error.
std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes);

// Flushes a file's content, or a folder's entries (after a rename in it), to the disk.
std::expected<void, std::string> sync_file(const std::filesystem::path& path);
std::expected<void, std::string> sync_folder(const std::filesystem::path& folder);

// The whole content of a small file, or the system's message.
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);

// The first 16 bytes of every SQLite database file.
inline constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

// Whether the file at `path` begins with the SQLite header; the system's message when it cannot
// be opened.
std::expected<bool, std::string> has_sqlite_header(const std::filesystem::path& path);

// An empty file at `path` (one there is truncated) that only its owner may read and write (0600),
// for a file that another library then writes under its own name; the system's message when it
// cannot be made.
std::expected<void, std::string> make_private_file(const std::filesystem::path& path);

// `std::filesystem::create_directories`, with the folder made its owner's alone (0700) when it
// was made here.
void create_private_directories(const std::filesystem::path& path, std::error_code& ec);

// Takes the group's and others' permissions off `root` and everything under it, links neither
// followed nor changed: what an earlier version wrote readable by all is the owner's alone
// afterwards. The first failure's text, after trying every entry.
std::expected<void, std::string> restrict_to_owner(const std::filesystem::path& root);

// Whether something exists at `path` (its metadata can be read, links followed).
bool exists_at(const std::filesystem::path& path);

}  // namespace kelmora
