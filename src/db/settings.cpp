#include "db/settings.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::settings {

Result<std::optional<std::string>> get_setting(sqlite::Connection& c, std::string_view key) {
    return sqlite::query_optional(c, "SELECT value FROM settings WHERE key = ?1",
                                  sqlite::column<std::string>(0), key);
}

Result<void> set_setting(sqlite::Connection& c, std::string_view key, std::string_view value) {
    return sqlite::exec(c,
                        "INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES (?1, ?2, "
                        "datetime('now'))",
                        key, value);
}

Result<std::optional<std::string>> SettingsCache::get(sqlite::Connection& c, std::string_view key) {
    // Any row written on the connection since (a setting or not, committed or rolled back)
    // counts as a change; a read inside a transaction may see what it has not committed yet.
    bool keep = !c.in_transaction();
    if (c.total_changes() != changes_ || !keep || values_.size() >= kLimit) {
        values_.clear();
        changes_ = c.total_changes();
    }
    if (auto found = values_.find(key); found != values_.end())
        return found->second;
    auto value = KELMORA_TRY(get_setting(c, key));
    if (keep)
        values_.emplace(std::string(key), value);
    return value;
}

}  // namespace kelmora::db::settings
