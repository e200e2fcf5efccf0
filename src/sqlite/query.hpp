#pragma once
// Running SQL text with positional parameters and reading its rows through a row mapper.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/describe/enum_to_string.hpp>

#include "sqlite/statement.hpp"

namespace kelmora::sqlite {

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

// The one step loop: hands each row to `on_row` until the rows end, a step fails, or `on_row`
// fails or answers false.
template <class F>
Result<void> each_row(Statement& st, F&& on_row) {
    for (;;) {
        auto more = st.step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return {};
        Result<bool> go_on = on_row(Row(st));
        if (!go_on)
            return std::unexpected(std::move(go_on.error()));
        if (!*go_on)
            return {};
    }
}

// Runs a statement to completion; the rows it yields are ignored.
template <class... P>
Result<void> exec(Connection& c, std::string_view sql, const P&... params) {
    auto st = prepare_bound(c, sql, params...);
    if (!st)
        return std::unexpected(std::move(st.error()));
    return st->run();
}

inline Error no_rows() {
    return Error{0, "Query returned no rows"};
}

// Reads the first row if there is one.
template <class F, class... P>
auto query_optional(Connection& c, std::string_view sql, F&& mapper, const P&... params)
    -> Result<std::optional<typename std::invoke_result_t<F, const Row&>::value_type>> {
    using T = typename std::invoke_result_t<F, const Row&>::value_type;
    auto st = prepare_bound(c, sql, params...);
    if (!st)
        return std::unexpected(std::move(st.error()));
    std::optional<T> out;
    auto ok = each_row(*st, [&](const Row& row) -> Result<bool> {
        auto v = mapper(row);
        if (!v)
            return std::unexpected(std::move(v.error()));
        out.emplace(std::move(*v));
        return false;
    });
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return out;
}

// Reads exactly one row; none is the error "Query returned no rows".
template <class F, class... P>
auto query_row(Connection& c, std::string_view sql, F&& mapper, const P&... params)
    -> std::invoke_result_t<F, const Row&> {
    auto first = query_optional(c, sql, std::forward<F>(mapper), params...);
    if (!first)
        return std::unexpected(std::move(first.error()));
    if (!*first)
        return std::unexpected(no_rows());
    return std::move(**first);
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
    auto ok = each_row(*st, [&](const Row& row) -> Result<bool> {
        auto v = mapper(row);
        if (!v)
            return std::unexpected(std::move(v.error()));
        out.push_back(std::move(*v));
        return true;
    });
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return out;
}

// A mapper for a single column.
template <class T>
auto column(int index) {
    return [index](const Row& r) { return r.get<T>(index); };
}

}  // namespace kelmora::sqlite
