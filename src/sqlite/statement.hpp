#pragma once
// A prepared statement: binding parameters, stepping, and reading columns leniently, as SQLite's
// own type affinity would convert them (see FromColumn).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/describe/enum.hpp>
#include <boost/describe/enum_to_string.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include "sqlite/connection.hpp"

struct sqlite3_stmt;

namespace kelmora::sqlite {

// The kind of value a column holds, named as the read errors name it.
enum class ValueType { Null, Integer, Real, Text, Blob };

class Statement {
  public:
    Statement(Statement&& other) noexcept
        : conn_(other.conn_),
          stmt_(std::exchange(other.stmt_, nullptr)),
          in_use_(std::exchange(other.in_use_, nullptr)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Parameters are numbered from 1.
    Result<void> bind_null(int index);
    Result<void> bind_int64(int index, std::int64_t value);
    Result<void> bind_double(int index, double value);
    Result<void> bind_text(int index, std::string_view value);
    Result<void> bind_blob(int index, std::span<const std::uint8_t> value);

    // true when a row is ready, false when the statement is done.
    Result<bool> step();
    // Steps to the end; the rows it yields are ignored.
    Result<void> run();

    int column_count() const;
    ValueType column_type(int index) const;
    std::string column_name(int index) const;
    std::int64_t column_int64(int index) const;
    double column_double(int index) const;
    std::string column_text(int index) const;
    // The text in the statement's own buffer, valid until the next step or reset.
    std::string_view column_text_view(int index) const;
    std::vector<std::uint8_t> column_blob(int index) const;

  private:
    friend class Connection;
    // `in_use` is the cache's mark of a cached statement, cleared when it is given back.
    Statement(const Connection* conn, sqlite3_stmt* stmt, bool* in_use = nullptr)
        : conn_(conn), stmt_(stmt), in_use_(in_use) {}
    Result<void> check_bind(int rc);
    const Connection* conn_;
    sqlite3_stmt* stmt_;
    bool* in_use_;
};

inline Result<void> bind(Statement& s, int i, std::nullopt_t) {
    return s.bind_null(i);
}
inline Result<void> bind(Statement& s, int i, std::string_view v) {
    return s.bind_text(i, v);
}
inline Result<void> bind(Statement& s, int i, const std::string& v) {
    return s.bind_text(i, v);
}
inline Result<void> bind(Statement& s, int i, const char* v) {
    return s.bind_text(i, v);
}
inline Result<void> bind(Statement& s, int i, double v) {
    return s.bind_double(i, v);
}
inline Result<void> bind(Statement& s, int i, bool v) {
    return s.bind_int64(i, v ? 1 : 0);
}
inline Result<void> bind(Statement& s, int i, std::span<const std::uint8_t> v) {
    return s.bind_blob(i, v);
}
inline Result<void> bind(Statement& s, int i, const std::vector<std::uint8_t>& v) {
    return s.bind_blob(i, v);
}
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Result<void> bind(Statement& s, int i,
                                                                              I v) {
    return s.bind_int64(i, static_cast<std::int64_t>(v));
}
// Described enumerations are stored as their texts.
template <class E>
requires boost::describe::has_describe_enumerators<E>::value Result<void> bind(Statement& s, int i,
                                                                               E v) {
    return s.bind_text(i, boost::describe::enum_to_string(v, ""));
}
template <class T>
Result<void> bind(Statement& s, int i, const std::optional<T>& v) {
    if (!v)
        return s.bind_null(i);
    return bind(s, i, *v);
}

// Reads a column as T. A stored value is read leniently, as SQLite's type affinity converts it,
// so that a file written by another program or edited by hand still reads: a text that reads as
// a number (spaces around it allowed) is that number, a number is read as its text, a BLOB as
// the text of its bytes, a REAL as an integer cut toward zero, and a number beyond the field's
// range is clamped to it. What cannot be read so (NULL, a text that is no number) is the field's
// empty value: `maybe` answers none, `read` the type's default (0, false, an empty text), and
// an optional field none.
template <class T>
struct FromColumn;

template <>
struct FromColumn<std::int64_t> {
    static std::optional<std::int64_t> maybe(const Statement& s, int i);
    static Result<std::int64_t> read(const Statement& s, int i) { return maybe(s, i).value_or(0); }
};
template <>
struct FromColumn<std::int32_t> {
    static std::optional<std::int32_t> maybe(const Statement& s, int i);
    static Result<std::int32_t> read(const Statement& s, int i) { return maybe(s, i).value_or(0); }
};
template <>
struct FromColumn<double> {
    static std::optional<double> maybe(const Statement& s, int i);
    static Result<double> read(const Statement& s, int i) { return maybe(s, i).value_or(0.0); }
};
template <>
struct FromColumn<bool> {
    static std::optional<bool> maybe(const Statement& s, int i);
    static Result<bool> read(const Statement& s, int i) { return maybe(s, i).value_or(false); }
};
template <>
struct FromColumn<std::string> {
    static std::optional<std::string> maybe(const Statement& s, int i);
    static Result<std::string> read(const Statement& s, int i) {
        return maybe(s, i).value_or(std::string());
    }
};
// A view of the text in the statement's buffer (see Statement::column_text_view).
template <>
struct FromColumn<std::string_view> {
    static std::optional<std::string_view> maybe(const Statement& s, int i);
    static Result<std::string_view> read(const Statement& s, int i) {
        return maybe(s, i).value_or(std::string_view());
    }
};
template <>
struct FromColumn<std::vector<std::uint8_t>> {
    static std::optional<std::vector<std::uint8_t>> maybe(const Statement& s, int i);
    static Result<std::vector<std::uint8_t>> read(const Statement& s, int i) {
        return maybe(s, i).value_or(std::vector<std::uint8_t>());
    }
};
// NULL and, for a type with `maybe`, a value that cannot be read are none. A reader without
// `maybe` (the enumerations) reads every other value.
template <class T>
struct FromColumn<std::optional<T>> {
    static Result<std::optional<T>> read(const Statement& s, int i) {
        if (s.column_type(i) == ValueType::Null)
            return std::optional<T>{};
        if constexpr (requires { FromColumn<T>::maybe(s, i); }) {
            return FromColumn<T>::maybe(s, i);
        } else {
            auto v = FromColumn<T>::read(s, i);
            if (!v)
                return std::unexpected(std::move(v.error()));
            return std::optional<T>(std::move(*v));
        }
    }
};

// One result row, as a row mapper sees it.
class Row {
  public:
    explicit Row(const Statement& s) : s_(s) {}
    template <class T>
    Result<T> get(int index) const {
        return FromColumn<T>::read(s_, index);
    }
    const Statement& statement() const { return s_; }

  private:
    const Statement& s_;
};

// Maps the columns of a row to the fields of a described record, column i to field i.
template <class T>
Result<T> read_record(const Row& row) {
    T out{};
    std::optional<Error> failure;
    int index = 0;
    boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
        [&](auto member) {
            if (failure)
                return;
            using Field = std::remove_cvref_t<decltype(out.*member.pointer)>;
            auto v = row.get<Field>(index++);
            if (!v)
                failure = std::move(v.error());
            else
                out.*member.pointer = std::move(*v);
        });
    if (failure)
        return std::unexpected(std::move(*failure));
    return out;
}

}  // namespace kelmora::sqlite
