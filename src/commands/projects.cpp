#include "commands/projects.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "commands/image_folders.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace pr = db::projects;

Result<std::vector<pr::Project>> list_projects(const AppState& state,
                                               std::optional<bool> include_archived) {
    return with_connection(state, [&](sqlite::Connection& c) {
        return pr::list_projects(c, include_archived.value_or(false));
    });
}

Result<pr::Project> create_project(const AppState& state, pr::CreateProjectInput input) {
    return with_transaction(state,
                            [&](sqlite::Connection& c) { return pr::create_project(c, input); });
}

Result<pr::Project> update_project(const AppState& state, std::int64_t id,
                                   pr::UpdateProjectInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return pr::update_project(c, id, input); });
}

Result<pr::Project> archive_project(const AppState& state, std::int64_t id, bool archived) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return pr::archive_project(c, id, archived); });
}

Result<void> reorder_projects(const AppState& state, std::vector<pr::ReorderProjectInput> items) {
    return with_transaction(state,
                            [&](sqlite::Connection& c) { return pr::reorder_projects(c, items); });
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

Result<void> copy_logo(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The system call would see only the part before a NUL: a different file than was named.
    if (from.native().find('\0') != std::string::npos)
        return std::unexpected(AppError::other("file name contained an unexpected NUL byte"));
    std::error_code ec;
    std::filesystem::copy_file(from, to, ec);
    if (!ec)
        return {};
    std::error_code ignored;
    std::filesystem::remove(to, ignored);  // a partly written copy
    return std::unexpected(AppError::other(ec.message()));
}

}  // namespace

Result<std::string> upload_project_logo(AppHandle app, std::string file_path) {
    // The format is checked first so that a refused file creates nothing, not even the folder.
    auto ext = KELMORA_TRY(logo_extension(file_path));
    auto name = cat(new_uuid_v4(), ".", ext);
    auto dir = KELMORA_TRY(logos_dir(app));
    KELMORA_TRY(copy_logo(file_path, dir / name));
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

}  // namespace kelmora::commands
