#pragma once
// A thin RAII layer over the SQLite C API. Statements are prepared when they run and finalised
// before the call that made them returns; there is no statement cache.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/describe/enum.hpp>
#include <boost/describe/enum_to_string.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include "sqlite/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace kelmora::sqlite {

template <class T>
using Result = std::expected<T, Error>;

enum class Create { No, Yes };

class Statement;

class Connection {
  public:
    // Opens read-write with URI file names and without a mutex of its own (callers serialise use),
    // extended result codes on and a busy timeout of 5000 ms.
    static Result<Connection> open(const std::filesystem::path& path, Create create);

    Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Result<Statement> prepare(std::string_view sql);
    // Runs one statement without parameters, stepping through any rows it yields.
    Result<void> execute(std::string_view sql);
    // Runs several statements separated by ";" in order, stopping at the first error.
    Result<void> execute_batch(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    std::int64_t changes() const;
    sqlite3* raw() const { return db_; }

    // The error for the last failed call on this connection, in the engine's words.
    Error last_error(int code) const;

  private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// The kind of value a column holds, named as the read errors name it.
enum class ValueType { Null, Integer, Real, Text, Blob };

class Statement {
  public:
    Statement(Statement&& other) noexcept
        : conn_(other.conn_), stmt_(std::exchange(other.stmt_, nullptr)) {}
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

    int column_count() const;
    ValueType column_type(int index) const;
    std::string column_name(int index) const;
    std::int64_t column_int64(int index) const;
    double column_double(int index) const;
    std::string column_text(int index) const;
    std::vector<std::uint8_t> column_blob(int index) const;

    // "Invalid column type Null at index: 3, name: title"
    Error invalid_column_type(int index) const;

  private:
    friend class Connection;
    Statement(const Connection* conn, sqlite3_stmt* stmt) : conn_(conn), stmt_(stmt) {}
    Result<void> check_bind(int rc);
    const Connection* conn_;
    sqlite3_stmt* stmt_;
};

// ---- Binding values -------------------------------------------------------------------------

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

// ---- Reading columns ------------------------------------------------------------------------

// Reads a column as T; the specialisations below follow the strict typing rules of the layer:
// integers only from INTEGER, texts only from TEXT, NULL only into an optional.
template <class T>
struct FromColumn;

template <>
struct FromColumn<std::int64_t> {
    static Result<std::int64_t> read(const Statement& s, int i);
};
template <>
struct FromColumn<std::int32_t> {
    static Result<std::int32_t> read(const Statement& s, int i);
};
template <>
struct FromColumn<double> {
    static Result<double> read(const Statement& s, int i);
};
template <>
struct FromColumn<bool> {
    static Result<bool> read(const Statement& s, int i);
};
template <>
struct FromColumn<std::string> {
    static Result<std::string> read(const Statement& s, int i);
};
template <>
struct FromColumn<std::vector<std::uint8_t>> {
    static Result<std::vector<std::uint8_t>> read(const Statement& s, int i);
};
template <class T>
struct FromColumn<std::optional<T>> {
    static Result<std::optional<T>> read(const Statement& s, int i) {
        if (s.column_type(i) == ValueType::Null)
            return std::optional<T>{};
        auto v = FromColumn<T>::read(s, i);
        if (!v)
            return std::unexpected(std::move(v.error()));
        return std::optional<T>(std::move(*v));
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

// ---- Running statements ---------------------------------------------------------------------

// Parameters collected at run time, for statements whose text is put together from fixed
// fragments; bound in the order they were added (enumerations as their texts).
class Params {
  public:
    // A parameter value: NULL, an integer or a text.
    using Value = std::variant<std::monostate, std::string, std::int64_t>;

    void add(Value value) { values_.push_back(std::move(value)); }
    template <class T>
    requires(!std::is_same_v<T, Value>) void add(const T& value) {
        if constexpr (std::is_enum_v<T>)
            values_.emplace_back(std::string(boost::describe::enum_to_string(value, "")));
        else if constexpr (std::is_integral_v<T>)
            values_.emplace_back(static_cast<std::int64_t>(value));
        else
            values_.emplace_back(std::string(value));
    }
    Result<void> bind_to(Statement& st) const {
        int index = 1;
        for (const auto& v : values_) {
            auto ok = std::visit(
                [&](const auto& x) -> Result<void> {
                    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::monostate>)
                        return st.bind_null(index);
                    else
                        return bind(st, index, x);
                },
                v);
            if (!ok)
                return ok;
            ++index;
        }
        return {};
    }

  private:
    std::vector<Value> values_;
};

inline Result<Statement> prepare_bound(Connection& c, std::string_view sql, const Params& params) {
    auto st = c.prepare(sql);
    if (!st)
        return st;
    if (auto ok = params.bind_to(*st); !ok)
        return std::unexpected(std::move(ok.error()));
    return st;
}

template <class... P>
Result<Statement> prepare_bound(Connection& c, std::string_view sql, const P&... params) {
    auto st = c.prepare(sql);
    if (!st)
        return st;
    int index = 1;
    Result<void> ok{};
    [[maybe_unused]] auto bind_next = [&](const auto& value) {
        if (ok)
            ok = bind(*st, index, value);
        ++index;
    };
    (bind_next(params), ...);
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return st;
}

// Runs a statement to completion; the rows it yields are ignored.
template <class... P>
Result<void> exec(Connection& c, std::string_view sql, const P&... params) {
    auto st = prepare_bound(c, sql, params...);
    if (!st)
        return std::unexpected(std::move(st.error()));
    for (;;) {
        auto more = st->step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return {};
    }
}

inline Error no_rows() {
    return Error{0, "Query returned no rows"};
}

// Reads exactly one row; none is the error "Query returned no rows".
template <class F, class... P>
auto query_row(Connection& c, std::string_view sql, F&& mapper, const P&... params)
    -> std::invoke_result_t<F, const Row&> {
    auto st = prepare_bound(c, sql, params...);
    if (!st)
        return std::unexpected(std::move(st.error()));
    auto more = st->step();
    if (!more)
        return std::unexpected(std::move(more.error()));
    if (!*more)
        return std::unexpected(no_rows());
    return mapper(Row(*st));
}

// Reads the first row if there is one.
template <class F, class... P>
auto query_optional(Connection& c, std::string_view sql, F&& mapper, const P&... params)
    -> Result<std::optional<typename std::invoke_result_t<F, const Row&>::value_type>> {
    using T = typename std::invoke_result_t<F, const Row&>::value_type;
    auto st = prepare_bound(c, sql, params...);
    if (!st)
        return std::unexpected(std::move(st.error()));
    auto more = st->step();
    if (!more)
        return std::unexpected(std::move(more.error()));
    if (!*more)
        return std::optional<T>{};
    auto v = mapper(Row(*st));
    if (!v)
        return std::unexpected(std::move(v.error()));
    return std::optional<T>(std::move(*v));
}

// Reads every row through the mapper; the first failing row fails the whole read.
template <class F, class... P>
auto query_map(Connection& c, std::string_view sql, F&& mapper, const P&... params)
    -> Result<std::vector<typename std::invoke_result_t<F, const Row&>::value_type>> {
    using T = typename std::invoke_result_t<F, const Row&>::value_type;
    auto st = prepare_bound(c, sql, params...);
    if (!st)
        return std::unexpected(std::move(st.error()));
    std::vector<T> out;
    for (;;) {
        auto more = st->step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return out;
        auto v = mapper(Row(*st));
        if (!v)
            return std::unexpected(std::move(v.error()));
        out.push_back(std::move(*v));
    }
}

// A mapper for a single column.
template <class T>
auto column(int index) {
    return [index](const Row& r) { return r.get<T>(index); };
}

// ---- Transactions ---------------------------------------------------------------------------

enum class Behavior { Deferred, Immediate, Exclusive };

// Rolls back on destruction unless committed.
class Transaction {
  public:
    static Result<Transaction> begin(Connection& c, Behavior behavior = Behavior::Deferred);
    Transaction(Transaction&& other) noexcept : c_(std::exchange(other.c_, nullptr)) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Result<void> commit();
    Connection& connection() { return *c_; }

  private:
    explicit Transaction(Connection& c) : c_(&c) {}
    Connection* c_;
};

}  // namespace kelmora::sqlite
