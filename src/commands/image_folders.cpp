/*
 * Locates the image folders, checks and makes file names, and writes or removes the files
 * themselves. Names from the page are refused when they contain a folder part, so joining one to a
 * folder cannot lead out of it. A write creates a new file and cleans up after a failure.
 */
#include "commands/image_folders.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "data_paths.hpp"
#include "shell/shell.hpp"
#include "base/unique_fd.hpp"
#include "base/utf8.hpp"
#include "base/files.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace {
// The pointer to member chooses which DataPaths folder to use, so both public functions share the
// creation and the error handling.
Result<std::filesystem::path> data_subdir(const AppHandle& app,
                                          std::filesystem::path DataPaths::*folder) {
    auto base = app->app_data_dir();
    if (!base)
        return std::unexpected(AppError::other(base.error()));
    auto dir = DataPaths::under(*base).*folder;
    std::error_code ec;
    create_private_directories(dir, ec);
    if (ec)
        return std::unexpected(AppError::other(ec.message()));
    return dir;
}

bool has_folder_part(std::string_view name) {
    // The explicit length 4 keeps the NUL in the set; without it the view would end after the
    // first three characters.
    return name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
}
}  // namespace

Result<std::filesystem::path> images_dir(const AppHandle& app) {
    return data_subdir(app, &DataPaths::images_dir);
}
Result<std::filesystem::path> logos_dir(const AppHandle& app) {
    return data_subdir(app, &DataPaths::logos_dir);
}

Result<void> check_bare_file_name(std::string_view name) {
    // "." and ".." contain none of the refused characters, so they need their own tests.
    if (name.empty() || name == "." || name == ".." || has_folder_part(name))
        return std::unexpected(
            AppError::invalid_input(cat("\"", name, "\" is not a bare file name")));
    return {};
}

Result<std::string> new_image_file_name(const std::optional<std::string>& original_name) {
    std::string ext = "png";
    if (original_name) {
        auto dot = original_name->rfind('.');
        // "a.tar.gz" gives "gz" and "photo" gives "photo". "a.b/c" gives "b/c", which the check
        // below refuses.
        ext = dot == std::string::npos ? *original_name : original_name->substr(dot + 1);
    }
    // The extension comes from the page; it must never turn the name into a path.
    if (has_folder_part(ext))
        return std::unexpected(
            AppError::invalid_input(cat("the file extension \"", ext, "\" is not a bare name")));
    return new_uuid_v4() + "." + ext;
}

Result<void> write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // O_EXCL makes the open fail when anything is already at the path, so no existing file is
    // overwritten and the unlink below can only follow a file created here. Mode 0600 keeps the
    // file to its owner.
    UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return std::unexpected(AppError::other(std::strerror(errno)));
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Flushed before the row names it; a late refusal of the disk shows here and not after a
    // power cut.
    if (!write_all(out.get(), data) || ::fsync(out.get()) != 0 || !out.close()) {
        // The text is copied first because close and unlink may change errno.
        std::string text = std::strerror(errno);
        out.close();
        // Whatever part fitted would take room that nothing names.
        ::unlink(path.c_str());
        return std::unexpected(AppError::other(text));
    }
    return {};
}

Result<void> remove_file_if_present(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link is treated as itself: one that points to a
    // folder is removed, and the folder stays.
    auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return {};
    // remove() would also take an empty folder; only files are ours to delete.
    if (std::filesystem::is_directory(status))
        return std::unexpected(AppError::other(std::strerror(EISDIR)));
    std::filesystem::remove(path, ec);
    if (ec)
        return std::unexpected(AppError::other(ec.message()));
    return {};
}

}  // namespace kelmora::commands
