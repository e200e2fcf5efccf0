#include "db/schema_check.hpp"

#include <map>
#include <set>
#include <string_view>

#include "db/database.hpp"
#include "sqlite/query.hpp"
#include "sqlite/statement.hpp"
#include "util.hpp"

namespace kelmora::db {

namespace {

// The tables of the first schema version; every later version keeps them.
constexpr std::string_view kCoreTables[] = {"projects", "persons",     "actions",
                                            "blockers", "action_logs", "settings"};

using Columns = std::map<std::string, std::set<std::string>>;

sqlite::Result<Columns> columns_of(sqlite::Connection& c) {
    Columns out;
    auto tables = KELMORA_TRY(c.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    std::vector<std::string> names;
    while (KELMORA_TRY(tables.step())) names.push_back(tables.column_text(0));
    for (const auto& name : names) {
        // The table name is bound, never written into the statement.
        auto info = KELMORA_TRY(c.prepare("SELECT name FROM pragma_table_info(?1)"));
        KELMORA_TRY(info.bind_text(1, name));
        auto& set = out[name];
        while (KELMORA_TRY(info.step())) set.insert(info.column_text(0));
    }
    return out;
}

}  // namespace

std::expected<void, std::string> check_own_database(sqlite::Connection& c) {
    auto present = columns_of(c);
    if (!present)
        return std::unexpected(present.error().message);
    for (auto table : kCoreTables)
        if (!present->contains(std::string(table)))
            return std::unexpected(cat("it has no table ", table));
    auto version =
        sqlite::query_optional(c, "SELECT CAST(value AS TEXT) FROM settings WHERE key = ?1",
                               sqlite::column<std::string>(0), "schema_version");
    if (!version)
        return std::unexpected(version.error().message);
    if (!*version)
        return std::unexpected(std::string("it has no schema_version setting"));
    const std::string& text = **version;
    std::int32_t number = 0;
    bool digits = !text.empty() && text.size() <= 4;
    for (char ch : text) {
        digits = digits && ch >= '0' && ch <= '9';
        number = number * 10 + (ch - '0');
    }
    if (!digits || number < 1 || number > CURRENT_SCHEMA_VERSION)
        return std::unexpected(
            cat("its schema_version \"", text, "\" is not one from 1 to ", CURRENT_SCHEMA_VERSION));
    return {};
}

std::expected<void, std::string> check_current_schema(sqlite::Connection& c) {
    auto fresh = init_db(":memory:");
    if (!fresh)
        return std::unexpected(fresh.error().message);
    auto want = columns_of(*fresh);
    auto have = columns_of(c);
    if (!want || !have)
        return std::unexpected((want ? have : want).error().message);
    for (const auto& [table, columns] : *want) {
        auto found = have->find(table);
        if (found == have->end())
            return std::unexpected(cat("no such table: ", table));
        for (const auto& column : columns)
            if (!found->second.contains(column))
                return std::unexpected(cat("no such column: ", table, ".", column));
    }
    return {};
}

}  // namespace kelmora::db
