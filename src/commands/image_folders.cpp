#include "commands/image_folders.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "data_paths.hpp"
#include "shell/shell.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace {
Result<std::filesystem::path> data_subdir(const AppHandle& app,
                                          std::filesystem::path DataPaths::*folder) {
    auto base = app->app_data_dir();
    if (!base)
        return std::unexpected(AppError::other(base.error()));
    auto dir = DataPaths::under(*base).*folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return std::unexpected(AppError::other(ec.message()));
    return dir;
}

bool has_folder_part(std::string_view name) {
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
    if (name.empty() || name == "." || name == ".." || has_folder_part(name))
        return std::unexpected(
            AppError::invalid_input(cat("\"", name, "\" is not a bare file name")));
    return {};
}

Result<std::string> new_image_file_name(const std::optional<std::string>& original_name) {
    std::string ext = "png";
    if (original_name) {
        auto dot = original_name->rfind('.');
        ext = dot == std::string::npos ? *original_name : original_name->substr(dot + 1);
    }
    // The extension comes from the page; it must never turn the name into a path.
    if (has_folder_part(ext))
        return std::unexpected(
            AppError::invalid_input(cat("the file extension \"", ext, "\" is not a bare name")));
    return new_uuid_v4() + "." + ext;
}

Result<void> write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return std::unexpected(AppError::other(std::strerror(errno)));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        return std::unexpected(AppError::other(std::strerror(errno)));
    return {};
}

Result<void> remove_file_if_present(const std::filesystem::path& path) {
    std::error_code ec;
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

namespace {
// The length of the valid UTF-8 sequence at the start of `s`, or 0 with `bad` set to the length of
// its longest invalid prefix (at least 1), so that it is replaced by a single U+FFFD.
std::size_t utf8_sequence(std::string_view s, std::size_t& bad) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = at(0);
    bad = 1;
    std::size_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size())
            return 0;
        unsigned char c = at(i);
        unsigned char low = 0x80, high = 0xbf;
        if (i == 1) {
            if (lead == 0xe0)
                low = 0xa0;
            if (lead == 0xed)
                high = 0x9f;
            if (lead == 0xf0)
                low = 0x90;
            if (lead == 0xf4)
                high = 0x8f;
        }
        if (c < low || c > high)
            return 0;
        bad = i + 1;
    }
    return length;
}
}  // namespace

std::string path_text(const std::filesystem::path& path) {
    std::string_view rest = path.native();
    std::string out;
    out.reserve(rest.size());
    while (!rest.empty()) {
        std::size_t bad = 0;
        std::size_t n = utf8_sequence(rest, bad);
        if (n) {
            out.append(rest.substr(0, n));
        } else {
            out.append("\xEF\xBF\xBD");
            n = bad;
        }
        rest.remove_prefix(n);
    }
    return out;
}

}  // namespace kelmora::commands
