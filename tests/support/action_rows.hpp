/*
 * Inserts and deletes actions, and runs free statements, directly on the backend's connection
 * without going through its commands. A failing statement is recorded as a non-fatal test failure,
 * so the calling test carries on.
 */
#pragma once
// Action rows written with plain SQL, for tests of the tables that hang off actions.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "sqlite/query.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

inline std::int64_t insert_action(Backend& b, const std::string& title,
                                  std::optional<std::int64_t> parent_id = std::nullopt,
                                  const std::string& status = "inbox") {
    auto id = with_connection(b.state(), [&](sqlite::Connection& c) -> Result<std::int64_t> {
        if (auto ok = sqlite::exec(
                c, "INSERT INTO actions (title, parent_id, status) VALUES (?1, ?2, ?3)", title,
                parent_id, status);
            !ok)
            return std::unexpected(AppError(ok.error()));
        // Read in the same callback as the insert, before a later insert on this connection can
        // replace the value.
        return c.last_insert_rowid();
    });
    EXPECT_TRUE(id.has_value());
    // After a failed insert, already recorded above, the caller receives 0 in place of a row id.
    return id.value_or(0);
}

// An id that matches no row passes too, since a DELETE that finds nothing is no SQL error.
inline void delete_action(Backend& b, std::int64_t id) {
    auto ok = with_connection(b.state(), [&](sqlite::Connection& c) {
        return sqlite::exec(c, "DELETE FROM actions WHERE id = ?1", id);
    });
    EXPECT_TRUE(ok.has_value());
}

// Runs one statement on the backend's connection.
template <class... P>
void run_sql(Backend& b, const std::string& sql, const P&... params) {
    auto ok = with_connection(
        b.state(), [&](sqlite::Connection& c) { return sqlite::exec(c, sql, params...); });
    EXPECT_TRUE(ok.has_value()) << sql;
}

}  // namespace kelmora::testing
