#pragma once
// Reading whole results into records and counts, for the stores that run many read statements.
#include <cstdint>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db {

// Every row as a T, its columns in T's field order.
template <class T, class... P>
Result<std::vector<T>> rows_of(sqlite::Connection& c, std::string_view sql, const P&... params) {
    return KELMORA_TRY(sqlite::query_map(c, sql, sqlite::read_record<T>, params...));
}

// The first column of the one row of a COUNT(*) statement.
template <class... P>
Result<std::int32_t> count_of(sqlite::Connection& c, std::string_view sql, const P&... params) {
    return KELMORA_TRY(sqlite::query_row(c, sql, sqlite::column<std::int32_t>(0), params...));
}

}  // namespace kelmora::db
