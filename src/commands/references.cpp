/*
 * Passes references and web addresses to the system opener through one helper, which turns the
 * opener's error into an AppError.
 */
#include "commands/references.hpp"

#include "shell/shell.hpp"
#include "util.hpp"

namespace kelmora::commands {

using namespace db::references;

namespace {
Result<void> open_with_system(const AppHandle& app, const std::string& target) {
    auto opened = app->open_with_system(target);
    if (!opened)
        return std::unexpected(AppError::other(std::move(opened.error())));
    return {};
}
}  // namespace

Result<void> open_reference(AppHandle app, ActionReference reference) {
    return open_with_system(app, reference.path);
}

Result<void> open_url(AppHandle app, std::string url) {
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        return std::unexpected(AppError::invalid_input(cat("不支持的 URL 协议: ", url)));
    return open_with_system(app, url);
}

}  // namespace kelmora::commands
