#pragma once
// The partial UPDATE of one row, built from fixed fragments: each given field adds its
// "column = ?" part in call order with its value; "updated_at = datetime('now')" follows where the
// table has that column; the id is bound last. With no field given nothing runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/enum_to_string.hpp>

#include "record.hpp"
#include "sqlite/query.hpp"
#include "sqlite/transaction.hpp"

namespace kelmora::db {

enum class TouchUpdatedAt { No, Yes };

class PartialUpdate {
  public:
    using Value = sqlite::Params::Value;  // monostate: NULL

    // `table` and every part are literals of the calling store, never input.
    PartialUpdate(std::string_view table, TouchUpdatedAt touch) : table_(table), touch_(touch) {}

    void set(std::string_view part, Value value) {
        parts_.push_back(part);
        values_.add(std::move(value));
    }
    void set(std::string_view part, std::string_view text) { set(part, Value(std::string(text))); }
    void set(std::string_view part, const std::string& text) { set(part, Value(text)); }
    template <Enumeration E>
    void set(std::string_view part, E value) {
        set(part, std::string_view(boost::describe::enum_to_string(value, "")));
    }
    template <class I>
    requires std::is_integral_v<I>
    void set(std::string_view part, I value) { set(part, Value(static_cast<std::int64_t>(value))); }

    // Adds the part only when the field is given; texts are stored as sent.
    template <class T>
    void set_given(std::string_view part, const std::optional<T>& v) {
        if (v)
            set(part, *v);
    }
    // Adds the part only when the field is given; the empty text clears the column.
    void set_given_or_clear(std::string_view part, const std::optional<std::string>& v) {
        if (v)
            set(part, v->empty() ? Value() : Value(*v));
    }
    // Absent keeps the column, a present null clears it, a value sets it.
    void set_patch(std::string_view part, const Patch<std::int64_t>& v) {
        if (v)
            set(part, *v ? Value(**v) : Value());
    }
    // A fixed assignment without a parameter, written after the given parts when any was given.
    void also(std::string_view fragment) { extra_.push_back(fragment); }

    bool empty() const { return parts_.empty(); }
    // "UPDATE <table> SET a = ?, b = ?[, fixed...][, updated_at = datetime('now')] WHERE id = ?"
    std::string sql() const;
    // Runs the statement, or nothing when no field was given.
    sqlite::Result<void> run(sqlite::Connection& c, std::int64_t id) const;

  private:
    std::string_view table_;
    TouchUpdatedAt touch_;
    std::vector<std::string_view> parts_;
    std::vector<std::string_view> extra_;
    sqlite::Params values_;
};

// Runs `sql` ("... SET sort_order = ?1, ... WHERE id = ?2") for every item in list order inside
// one deferred transaction; the first failure rolls every item back.
template <class Item>
sqlite::Result<void> reorder_rows(sqlite::Connection& c, std::string_view sql,
                                  const std::vector<Item>& items) {
    auto tx = sqlite::Transaction::begin(c, sqlite::Behavior::Deferred);
    if (!tx)
        return std::unexpected(std::move(tx.error()));
    for (const auto& item : items) {
        auto ok = sqlite::exec(c, sql, item.sort_order.value, item.id);
        if (!ok)
            return ok;
    }
    return tx->commit();
}

}  // namespace kelmora::db
