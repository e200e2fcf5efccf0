#include "sqlite/statement.hpp"

#include <sqlite3.h>

#include <cstdint>

#include "util.hpp"

namespace kelmora::sqlite {

Statement::~Statement() {
    if (!stmt_)
        return;
    if (in_use_) {
        // Back to the cache: reset ends its read of the database and frees the bound values.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        *in_use_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

Result<void> Statement::check_bind(int rc) {
    if (rc == SQLITE_OK)
        return {};
    return std::unexpected(conn_->last_error(rc));
}

Result<void> Statement::bind_null(int i) {
    return check_bind(sqlite3_bind_null(stmt_, i));
}
Result<void> Statement::bind_int64(int i, std::int64_t v) {
    return check_bind(sqlite3_bind_int64(stmt_, i, v));
}
Result<void> Statement::bind_double(int i, double v) {
    return check_bind(sqlite3_bind_double(stmt_, i, v));
}
Result<void> Statement::bind_text(int i, std::string_view v) {
    return check_bind(
        sqlite3_bind_text64(stmt_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
Result<void> Statement::bind_blob(int i, std::span<const std::uint8_t> v) {
    return check_bind(sqlite3_bind_blob64(stmt_, i, v.data(), v.size(), SQLITE_TRANSIENT));
}

Result<bool> Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return std::unexpected(conn_->last_error(rc));
}

Result<void> Statement::run() {
    for (;;) {
        auto more = step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return {};
    }
}

int Statement::column_count() const {
    return sqlite3_column_count(stmt_);
}

ValueType Statement::column_type(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return ValueType::Integer;
        case SQLITE_FLOAT:
            return ValueType::Real;
        case SQLITE_TEXT:
            return ValueType::Text;
        case SQLITE_BLOB:
            return ValueType::Blob;
        default:
            return ValueType::Null;
    }
}

std::string Statement::column_name(int i) const {
    const char* name = sqlite3_column_name(stmt_, i);
    return name ? name : "";
}

std::int64_t Statement::column_int64(int i) const {
    return sqlite3_column_int64(stmt_, i);
}
double Statement::column_double(int i) const {
    return sqlite3_column_double(stmt_, i);
}

std::string Statement::column_text(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::uint8_t> Statement::column_blob(int i) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
    int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

Error Statement::invalid_column_type(int i) const {
    static constexpr const char* names[] = {"Null", "Integer", "Real", "Text", "Blob"};
    return Error{0, cat("Invalid column type ", names[static_cast<int>(column_type(i))],
                        " at index: ", i, ", name: ", column_name(i))};
}

Result<std::int64_t> FromColumn<std::int64_t>::read(const Statement& s, int i) {
    if (s.column_type(i) != ValueType::Integer)
        return std::unexpected(s.invalid_column_type(i));
    return s.column_int64(i);
}

Result<std::int32_t> FromColumn<std::int32_t>::read(const Statement& s, int i) {
    if (s.column_type(i) != ValueType::Integer)
        return std::unexpected(s.invalid_column_type(i));
    std::int64_t v = s.column_int64(i);
    if (v < INT32_MIN || v > INT32_MAX)
        return std::unexpected(Error{0, cat("Integer ", v, " out of range at index ", i)});
    return static_cast<std::int32_t>(v);
}

Result<double> FromColumn<double>::read(const Statement& s, int i) {
    auto t = s.column_type(i);
    if (t == ValueType::Real)
        return s.column_double(i);
    if (t == ValueType::Integer)
        return static_cast<double>(s.column_int64(i));
    return std::unexpected(s.invalid_column_type(i));
}

Result<bool> FromColumn<bool>::read(const Statement& s, int i) {
    if (s.column_type(i) != ValueType::Integer)
        return std::unexpected(s.invalid_column_type(i));
    return s.column_int64(i) != 0;
}

Result<std::string> FromColumn<std::string>::read(const Statement& s, int i) {
    if (s.column_type(i) != ValueType::Text)
        return std::unexpected(s.invalid_column_type(i));
    return s.column_text(i);
}

Result<std::vector<std::uint8_t>> FromColumn<std::vector<std::uint8_t>>::read(const Statement& s,
                                                                              int i) {
    auto t = s.column_type(i);
    if (t != ValueType::Blob && t != ValueType::Text)
        return std::unexpected(s.invalid_column_type(i));
    return s.column_blob(i);
}

}  // namespace kelmora::sqlite
