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

Result<std::vector<ActionReference>> list_references(const AppState& state,
                                                     std::int64_t action_id) {
    return with_connection(state, [&](sqlite::Connection& c) {
        return db::references::list_references(c, action_id);
    });
}

Result<ActionReference> get_reference(const AppState& state, std::int64_t id) {
    return with_connection(
        state, [&](sqlite::Connection& c) { return db::references::get_reference(c, id); });
}

Result<ActionReference> create_reference(const AppState& state, std::int64_t action_id,
                                         CreateReferenceInput input) {
    return with_transaction(state, [&](sqlite::Connection& c) {
        return db::references::create_reference(c, action_id, input);
    });
}

Result<ActionReference> update_reference(const AppState& state, std::int64_t id,
                                         UpdateReferenceInput input) {
    return with_transaction(state, [&](sqlite::Connection& c) {
        return db::references::update_reference_title(c, id, input);
    });
}

Result<void> delete_reference(const AppState& state, std::int64_t id) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::references::delete_reference(c, id); });
}

Result<void> open_reference(AppHandle app, ActionReference reference) {
    return open_with_system(app, reference.path);
}

Result<void> open_url(AppHandle app, std::string url) {
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        return std::unexpected(AppError::invalid_input(cat("不支持的 URL 协议: ", url)));
    return open_with_system(app, url);
}

}  // namespace kelmora::commands
