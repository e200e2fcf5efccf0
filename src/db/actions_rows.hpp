#pragma once
// Helpers of the action store for statements whose text is put together from fixed fragments,
// so their parameters are known only at run time.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/enum_to_string.hpp>

#include "db/actions.hpp"
#include "sqlite/connection.hpp"

namespace kelmora::db::actions {

// Parameters bound in the order they were added: integers as integers, enumerations and texts
// as texts.
class Params {
  public:
    template <class T>
    void add(const T& value) {
        if constexpr (std::is_enum_v<T>)
            values_.emplace_back(std::string(boost::describe::enum_to_string(value, "")));
        else if constexpr (std::is_integral_v<T>)
            values_.emplace_back(static_cast<std::int64_t>(value));
        else
            values_.emplace_back(std::string(value));
    }

    sqlite::Result<void> bind_to(sqlite::Statement& st) const {
        int index = 1;
        for (const auto& v : values_) {
            auto ok = std::visit([&](const auto& x) { return sqlite::bind(st, index, x); }, v);
            if (!ok)
                return ok;
            ++index;
        }
        return {};
    }

  private:
    std::vector<std::variant<std::int64_t, std::string>> values_;
};

inline sqlite::Result<sqlite::Statement> prepare_with(sqlite::Connection& c, std::string_view sql,
                                                      const Params& params) {
    auto st = c.prepare(sql);
    if (!st)
        return st;
    auto bound = params.bind_to(*st);
    if (!bound)
        return std::unexpected(std::move(bound.error()));
    return st;
}

// Every row of `sql` as an action; the first row that cannot be read fails the whole list.
inline sqlite::Result<std::vector<Action>> query_actions(sqlite::Connection& c,
                                                         std::string_view sql,
                                                         const Params& params) {
    auto st = prepare_with(c, sql, params);
    if (!st)
        return std::unexpected(std::move(st.error()));
    std::vector<Action> out;
    for (;;) {
        auto more = st->step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return out;
        auto action = map_action_row(sqlite::Row(*st));
        if (!action)
            return std::unexpected(std::move(action.error()));
        out.push_back(std::move(*action));
    }
}

inline sqlite::Result<void> run_statement(sqlite::Connection& c, std::string_view sql,
                                          const Params& params) {
    auto st = prepare_with(c, sql, params);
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

}  // namespace kelmora::db::actions
