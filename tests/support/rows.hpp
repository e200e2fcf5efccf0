#pragma once
// Rows written straight into the database of a backend under test, for tables whose commands
// belong to other domains, and local time texts relative to now.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "local_time.hpp"
#include "sqlite/query.hpp"
#include "state.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

template <class... P>
void run_sql(const Backend& b, std::string_view sql, const P&... params) {
    auto done = with_connection(b.state(), [&](sqlite::Connection& c) -> Result<void> {
        return sqlite::exec(c, sql, params...);
    });
    if (!done)
        throw std::runtime_error(done.error().text());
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
        throw std::runtime_error(id.error().text());
    return *id;
}

inline std::int64_t add_action(const Backend& b, std::string_view title,
                               std::optional<std::int64_t> project_id = std::nullopt) {
    return insert_row(b, "INSERT INTO actions (title, project_id) VALUES (?1, ?2)", title,
                      project_id);
}

inline std::int64_t add_project(const Backend& b, std::string_view name) {
    return insert_row(b, "INSERT INTO projects (name) VALUES (?1)", name);
}

// The local time `offset_seconds` from now, as "YYYY-MM-DD HH:MM:SS".
inline std::string local_text(std::int64_t offset_seconds) {
    return format_local_date_time(*add_seconds(local_now(), offset_seconds));
}

}  // namespace kelmora::testing
