/*
 * Reads and writes single values of the settings table by key, one statement per call.
 */
#include "db/settings.hpp"
#include "sqlite/query.hpp"

namespace kelmora::db::settings {

Result<std::optional<std::string>> get_setting(sqlite::Connection& c, std::string_view key) {
    return sqlite::query_optional(c, "SELECT value FROM settings WHERE key = ?1",
                                  sqlite::column<std::string>(0), key);
}

// REPLACE removes a row that conflicts on a unique key before it inserts, so the new row holds
// only what is given here.
Result<void> set_setting(sqlite::Connection& c, std::string_view key, std::string_view value) {
    return sqlite::exec(c,
                        "INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES (?1, ?2, "
                        "datetime('now'))",
                        key, value);
}

}  // namespace kelmora::db::settings
