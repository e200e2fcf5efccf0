#pragma once
// Raw SQL on the database of a backend under test: statements for rows no command makes,
// inserting actions and projects, single values read back, the ids of a listed answer, and local
// time texts relative to now. A statement that fails throws, which fails the test with its text.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "base/local_time.hpp"
#include "sqlite/query.hpp"
#include "state.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

// Without parameters `sql` may hold several statements separated by ";".
template <class... P>
void run_sql(const Backend& b, std::string_view sql, const P&... params) {
    auto done = with_connection(b.state(), [&](sqlite::Connection& c) -> sqlite::Result<void> {
        if constexpr (sizeof...(P) == 0)
            return c.execute_batch(sql);
        else
            return sqlite::exec(c, sql, params...);
    });
    if (!done)
        throw std::runtime_error(std::string(sql) + ": " + done.error().text());
}

// Runs an INSERT and gives the new row's id.
template <class... P>
std::int64_t insert_row(const Backend& b, std::string_view sql, const P&... params) {
    auto id = with_connection(b.state(), [&](sqlite::Connection& c) -> Result<std::int64_t> {
        auto done = sqlite::exec(c, sql, params...);
        if (!done)
            return std::unexpected(AppError(std::move(done.error())));
        return c.last_insert_rowid();
    });
    if (!id)
        throw std::runtime_error(std::string(sql) + ": " + id.error().text());
    return *id;
}

// The one column of the one row `query` yields.
template <class T>
T query_value(const Backend& b, std::string_view query) {
    auto v = with_connection(b.state(), [&](sqlite::Connection& c) {
        return sqlite::query_row(c, query, sqlite::column<T>(0));
    });
    if (!v)
        throw std::runtime_error(std::string(query) + ": " + v.error().text());
    return *v;
}

inline std::int64_t add_action(const Backend& b, std::string_view title,
                               std::optional<std::int64_t> project_id = std::nullopt) {
    return insert_row(b, "INSERT INTO actions (title, project_id) VALUES (?1, ?2)", title,
                      project_id);
}

// An action under `parent_id` with a given status, for the tables that hang off actions.
inline std::int64_t insert_action(const Backend& b, std::string_view title,
                                  std::optional<std::int64_t> parent_id = std::nullopt,
                                  std::string_view status = "inbox") {
    return insert_row(b, "INSERT INTO actions (title, parent_id, status) VALUES (?1, ?2, ?3)",
                      title, parent_id, status);
}

inline void delete_action(const Backend& b, std::int64_t id) {
    run_sql(b, "DELETE FROM actions WHERE id = ?1", id);
}

inline std::int64_t add_project(const Backend& b, std::string_view name) {
    return insert_row(b, "INSERT INTO projects (name) VALUES (?1)", name);
}

// The ids of a JSON list of records, in order.
inline std::vector<std::int64_t> ids(const boost::json::value& list) {
    std::vector<std::int64_t> out;
    for (const auto& a : list.as_array()) out.push_back(a.at("id").as_int64());
    return out;
}

// The local time `offset_seconds` from now, as "YYYY-MM-DD HH:MM:SS".
inline std::string local_text(std::int64_t offset_seconds) {
    return format_local_date_time(*add_seconds(local_now(), offset_seconds));
}

}  // namespace kelmora::testing
