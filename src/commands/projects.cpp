#include "commands/projects.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "commands/image_folders.hpp"
#include "base/unique_fd.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace pr = db::projects;

Result<std::vector<pr::Project>> list_projects(const AppState& state,
                                               std::optional<bool> include_archived) {
    return with_connection(state, [&](sqlite::Connection& c) {
        return pr::list_projects(c, include_archived.value_or(false));
    });
}

namespace {

// The extension of the last path component: the text after its last dot; none when the name has
// no dot, or only a leading one.
std::optional<std::string> last_component_extension(std::string_view path) {
    for (;;) {
        if (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
        else if (path.size() > 2 && path.ends_with("/."))
            path.remove_suffix(2);
        else
            break;
    }
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..")
        return std::nullopt;
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return std::string(name.substr(dot + 1));
}

Result<std::string> logo_extension(std::string_view file_path) {
    static constexpr std::array<std::string_view, 5> kAllowed = {"png", "jpg", "jpeg", "svg",
                                                                 "webp"};
    std::string ext = last_component_extension(file_path).value_or("png");
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (std::find(kAllowed.begin(), kAllowed.end(), ext) == kAllowed.end())
        return std::unexpected(AppError::other(cat("Unsupported image format: ", ext)));
    return ext;
}

// The kinds a logo may be, told by the first bytes: PNG, JPEG, WebP, or SVG text.
bool is_accepted_image(std::string_view head) {
    if (head.starts_with("\x89PNG\r\n\x1a\n") || head.starts_with("\xFF\xD8\xFF"))
        return true;
    if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP")
        return true;
    // SVG: text (no NUL, no control bytes but white space) that opens an <svg element early.
    for (unsigned char c : head)
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r'))
            return false;
    auto start = head.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    if (head.substr(start).starts_with("\xEF\xBB\xBF"))
        start += 3;
    return head[start] == '<' && head.find("<svg") != std::string_view::npos;
}

Result<void> copy_logo(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::string& ext) {
    // The system call would see only the part before a NUL: a different file than was named.
    if (from.native().find('\0') != std::string::npos)
        return std::unexpected(AppError::other("file name contained an unexpected NUL byte"));
    // Opened without blocking (a FIFO), then checked on the open file: a regular file whose
    // content is an image of an accepted kind, never any readable file at all.
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!in.valid())
        return std::unexpected(AppError::other(std::strerror(errno)));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::unexpected(AppError::other(cat("Unsupported image format: ", ext)));
    std::vector<char> head(4096);
    ssize_t got = ::pread(in.get(), head.data(), head.size(), 0);
    if (got < 0)
        return std::unexpected(AppError::other(std::strerror(errno)));
    if (!is_accepted_image(std::string_view(head.data(), static_cast<std::size_t>(got))))
        return std::unexpected(AppError::other(cat("Unsupported image format: ", ext)));
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid())
        return std::unexpected(AppError::other(std::strerror(errno)));
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        bool failed =
            n < 0 || !write_all(out.get(), std::string_view(buf, static_cast<std::size_t>(n)));
        if (failed) {
            std::string text = std::strerror(errno);
            std::error_code ignored;
            std::filesystem::remove(to, ignored);  // a partly written copy
            return std::unexpected(AppError::other(text));
        }
        if (n == 0)
            return {};
    }
}

}  // namespace

Result<std::string> upload_project_logo(AppHandle app, std::string file_path) {
    // The format is checked first so that a refused file creates nothing, not even the folder.
    auto ext = KELMORA_TRY(logo_extension(file_path));
    auto name = cat(new_uuid_v4(), ".", ext);
    auto dir = KELMORA_TRY(logos_dir(app));
    KELMORA_TRY(copy_logo(file_path, dir / name, ext));
    return cat("image:", name);
}

Result<void> delete_project_logo(AppHandle app, std::string file_name) {
    KELMORA_TRY(check_bare_file_name(file_name));
    auto dir = KELMORA_TRY(logos_dir(app));
    return remove_file_if_present(dir / file_name);
}

Result<std::string> get_logo_path(AppHandle app, std::string file_name) {
    KELMORA_TRY(check_bare_file_name(file_name));
    auto dir = KELMORA_TRY(logos_dir(app));
    return path_text(dir / file_name);
}

Result<bool> project_logo_exists(AppHandle app, std::string file_name) {
    KELMORA_TRY(check_bare_file_name(file_name));
    auto dir = KELMORA_TRY(logos_dir(app));
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / file_name, ec);
}

}  // namespace kelmora::commands
