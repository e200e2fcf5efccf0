#pragma once
// The whole content of a backend's database as one text, to tell whether anything changed: every
// table of the file (its schema too) and every row of it, each value quoted as SQL writes it.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sqlite/query.hpp"
#include "state.hpp"
#include "support/fixture.hpp"
#include "util.hpp"

namespace kelmora::testing {

inline std::string database_dump(const Backend& b) {
    auto dump = with_connection(b.state(), [](sqlite::Connection& c) -> sqlite::Result<std::string> {
        std::string out;
        auto tables = KELMORA_TRY(sqlite::query_map(
            c,
            "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
            "'sqlite_%' ORDER BY name",
            [](const sqlite::Row& r) -> sqlite::Result<std::pair<std::string, std::string>> {
                return std::pair{*r.get<std::string>(0), *r.get<std::string>(1)};
            }));
        for (const auto& [name, schema] : tables) {
            out += schema + "\n";
            auto columns = KELMORA_TRY(sqlite::query_map(
                c, "SELECT name FROM pragma_table_info(?1) ORDER BY cid",
                sqlite::column<std::string>(0), name));
            std::string select = "SELECT ";
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    select += " || ',' || ";
                select += "quote(\"" + columns[i] + "\")";
            }
            select += " FROM \"" + name + "\" ORDER BY rowid";
            for (const auto& row :
                 KELMORA_TRY(sqlite::query_map(c, select, sqlite::column<std::string>(0))))
                out += "  " + row + "\n";
        }
        return out;
    });
    if (!dump)
        throw std::runtime_error("database dump: " + dump.error().text());
    return *dump;
}

}  // namespace kelmora::testing
