#include "commands/settings.hpp"

#include "db/settings.hpp"

namespace kelmora::commands {

Result<std::optional<std::string>> get_setting(const AppState& state, std::string key) {
    return with_connection(
        state, [&](sqlite::Connection& c) { return db::settings::get_setting(c, key); });
}

Result<void> set_setting(const AppState& state, std::string key, std::string value) {
    // Start-up reads this row to choose its migrations; a page-written value would make every
    // later start fail, so it is not a preference the page may set.
    if (key == "schema_version")
        return std::unexpected(AppError::invalid_input(
            "the key \"schema_version\" is reserved for the database schema"));
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::settings::set_setting(c, key, value); });
}

}  // namespace kelmora::commands
