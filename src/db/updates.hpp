#pragma once
// Writes shared by the stores: the partial UPDATE of one row and the reorder of many rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/enum_to_string.hpp>

#include "ipc/record.hpp"
#include "sqlite/connection.hpp"

namespace kelmora::db {

// Collects "column = ?" parts in call order, each with its value, and runs them as one
// "UPDATE <table> SET ..., updated_at = datetime('now') WHERE id = ?". Parts and table names
// are fixed fragments of the calling store; only values come from the input.
class PartialUpdate {
  public:
    using Value = std::variant<std::monostate, std::string, std::int64_t>;

    void set(std::string_view part, Value value) {
        parts_.push_back(part);
        values_.push_back(std::move(value));
    }
    void set(std::string_view part, std::string_view text) { set(part, Value(std::string(text))); }
    template <ipc::Enumeration E>
    void set(std::string_view part, E value) {
        set(part, std::string_view(boost::describe::enum_to_string(value, "")));
    }

    // Adds the part only when the field is given; texts are stored as sent.
    void set_given(std::string_view part, const std::optional<std::string>& v) {
        if (v)
            set(part, std::string_view(*v));
    }
    template <class I>
    requires std::is_integral_v<I>
    void set_given(std::string_view part, const std::optional<I>& v) {
        if (v)
            set(part, Value(static_cast<std::int64_t>(*v)));
    }
    // Adds the part only when the field is given; the empty text clears the column.
    void set_given_or_clear(std::string_view part, const std::optional<std::string>& v) {
        if (v)
            set(part, v->empty() ? Value() : Value(*v));
    }
    // Absent keeps the column, a present null clears it, a value sets it.
    void set_patch(std::string_view part, const ipc::Patch<std::int64_t>& v) {
        if (v)
            set(part, *v ? Value(**v) : Value());
    }

    // Runs nothing when no part was collected.
    sqlite::Result<void> run(sqlite::Connection& c, std::string_view table, std::int64_t id) const;

  private:
    std::vector<std::string_view> parts_;
    std::vector<Value> values_;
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
        auto ok = sqlite::exec(c, sql, item.sort_order, item.id);
        if (!ok)
            return ok;
    }
    return tx->commit();
}

}  // namespace kelmora::db
