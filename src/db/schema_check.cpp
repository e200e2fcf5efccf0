#include "db/schema_check.hpp"

#include <map>
#include <set>
#include <string_view>
#include <tuple>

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

// The triggers, views and indices a file holds, by type and name, with the table each is on.
// SQLite's own indices (of unique and primary-key constraints, which have no SQL) are left out.
using Objects = std::set<std::tuple<std::string, std::string, std::string>>;

sqlite::Result<Objects> schema_objects(sqlite::Connection& c) {
    Objects out;
    auto st = KELMORA_TRY(
        c.prepare("SELECT type, name, tbl_name FROM sqlite_master "
                  "WHERE type IN ('trigger', 'view', 'index') AND sql IS NOT NULL"));
    while (KELMORA_TRY(st.step()))
        out.emplace(st.column_text(0), st.column_text(1), st.column_text(2));
    return out;
}

// A trigger or a view acts on every later read and write; the program makes none, and only its
// own indices. Anything else came from somewhere else and is refused by name.
std::expected<void, std::string> check_own_objects(sqlite::Connection& c) {
    auto fresh = init_db(":memory:");
    if (!fresh)
        return std::unexpected(fresh.error().message);
    auto want = schema_objects(*fresh);
    auto have = schema_objects(c);
    if (!want || !have)
        return std::unexpected((want ? have : want).error().message);
    for (const auto& object : *have)
        if (!want->contains(object)) {
            const auto& [type, name, table] = object;
            auto on = type == "view" ? std::string() : cat(" on the table ", table);
            return std::unexpected(
                cat("it holds the ", type, " \"", name, "\"", on, ", which Kelmora does not make"));
        }
    return {};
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
    return check_own_objects(c);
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
