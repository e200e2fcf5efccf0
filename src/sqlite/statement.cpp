/*
 * Wraps a prepared SQLite statement: parameters are bound, step moves from row to row, and the
 * column reads take values out of the current row. Above the raw reads, the FromColumn
 * specialisations turn a column into a C++ type, the numeric ones by way of number_of, and answer
 * nullopt where the column holds no such value. Failures of binding and stepping are read from the
 * connection, so it must outlive the statement. On destruction the statement goes back to the
 * connection's cache or is finalised.
 */
#include "sqlite/statement.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

#include "util.hpp"

namespace kelmora::sqlite {

Statement::~Statement() {
    if (!stmt_)
        return;
    if (in_use_) {
        // Back to the cache: reset ends its read of the database and frees the bound values.
        sqlite3_reset(stmt_);
        // Reset leaves the bindings in place. Without this call the next user of the same text
        // would inherit the values of parameters it does not bind.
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

// Parameters count from 1, the columns read below from 0.
Result<void> Statement::bind_null(int i) {
    return check_bind(sqlite3_bind_null(stmt_, i));
}
Result<void> Statement::bind_int64(int i, std::int64_t v) {
    return check_bind(sqlite3_bind_int64(stmt_, i, v));
}
Result<void> Statement::bind_double(int i, double v) {
    return check_bind(sqlite3_bind_double(stmt_, i, v));
}
// SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's view may end right
// after it.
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

// Ask for the type before reading the value: once a read has converted the column, SQLite leaves
// the type undefined. number_of and the maybe functions keep this order.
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
    return std::string(column_text_view(i));
}

// The text is fetched before its length, because that fetch may convert the value and the length
// must be that of the result. The view points into SQLite's memory and ends with the next step,
// reset or conversion of this column; NULL gives an empty view.
std::string_view Statement::column_text_view(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

std::vector<std::uint8_t> Statement::column_blob(int i) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
    int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

namespace {

// SQLite's white space around a number in a text.
std::string_view trim_number_text(std::string_view t) {
    constexpr std::string_view kSpace = " \t\n\f\r\v";
    auto first = t.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return t.substr(first, t.find_last_not_of(kSpace) - first + 1);
}

// A decimal integer or real literal filling the whole text, as SQLite's affinity takes it (no
// hexadecimal, no infinity or NaN words).
using Number = std::variant<std::int64_t, double>;

std::optional<Number> number_in_text(std::string_view text) {
    auto t = trim_number_text(text);
    if (t.starts_with('+'))
        t.remove_prefix(1);
    // from_chars for doubles would accept "inf" and "nan", so texts with such letters are turned
    // away first.
    if (t.empty() || t.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    const char* end = t.data() + t.size();
    std::int64_t whole = 0;
    // Integers are tried first to stay exact: 9007199254740993 would lose its last digit as a
    // double. "1e3" stops at the "e" and 9223372036854775808 overflows, so both are read as reals
    // below.
    if (auto [p, ec] = std::from_chars(t.data(), end, whole); ec == std::errc() && p == end)
        return whole;
    double real = 0;
    auto [p, ec] = std::from_chars(t.data(), end, real);
    if (p != end)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small is 0, too large the largest number of its sign.
        auto e = t.find_first_of("eE");
        // "1e-400" gives 0, "-1e400" the negative maximum.
        if (e != std::string_view::npos && t.substr(e + 1).starts_with('-'))
            return 0.0;
        double huge = std::numeric_limits<double>::max();
        return t.starts_with('-') ? -huge : huge;
    }
    if (ec != std::errc())
        return std::nullopt;
    return real;
}

// Casting a double outside the 64-bit range is undefined, hence the tests before the cast, which
// cuts towards zero: 2.9 gives 2, -2.9 gives -2. NaN would pass both tests, so it must be dropped
// beforehand, as number_of does.
std::int64_t clamped_integer(double v) {
    // 2^63 is the first double past the largest 64-bit integer.
    constexpr double kLimit = 9223372036854775808.0;
    if (v >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::optional<Number> number_of(const Statement& s, int i) {
    switch (s.column_type(i)) {
        case ValueType::Integer:
            return s.column_int64(i);
        case ValueType::Real: {
            double v = s.column_double(i);
            if (std::isnan(v))
                return std::nullopt;
            return v;
        }
        case ValueType::Text:
        case ValueType::Blob:
            return number_in_text(s.column_text_view(i));
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::int64_t> FromColumn<std::int64_t>::maybe(const Statement& s, int i) {
    auto n = number_of(s, i);
    if (!n)
        return std::nullopt;
    if (const auto* whole = std::get_if<std::int64_t>(&*n))
        return *whole;
    return clamped_integer(std::get<double>(*n));
}

std::optional<std::int32_t> FromColumn<std::int32_t>::maybe(const Statement& s, int i) {
    auto v = FromColumn<std::int64_t>::maybe(s, i);
    if (!v)
        return std::nullopt;
    // Clamped rather than cut to the low bits: 3000000000 reads as 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        *v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::optional<double> FromColumn<double>::maybe(const Statement& s, int i) {
    auto n = number_of(s, i);
    if (!n)
        return std::nullopt;
    if (const auto* whole = std::get_if<std::int64_t>(&*n))
        return static_cast<double>(*whole);
    return std::get<double>(*n);
}

// Goes through double so that 0.5 counts as true; as an integer it would be cut to 0. Text that is
// no number gives nullopt, not false.
std::optional<bool> FromColumn<bool>::maybe(const Statement& s, int i) {
    auto v = FromColumn<double>::maybe(s, i);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

std::optional<std::string> FromColumn<std::string>::maybe(const Statement& s, int i) {
    auto text = FromColumn<std::string_view>::maybe(s, i);
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

std::optional<std::string_view> FromColumn<std::string_view>::maybe(const Statement& s, int i) {
    if (s.column_type(i) == ValueType::Null)
        return std::nullopt;
    return s.column_text_view(i);
}

std::optional<std::vector<std::uint8_t>> FromColumn<std::vector<std::uint8_t>>::maybe(
    const Statement& s, int i) {
    // The type tells NULL from an empty blob, for which column_blob gives the same empty vector.
    if (s.column_type(i) == ValueType::Null)
        return std::nullopt;
    return s.column_blob(i);
}

}  // namespace kelmora::sqlite
