#pragma once
// A partial UPDATE built from fixed fragments: each given field adds its "column = ?" part, the
// values are bound in the same order and the id last. With no field given nothing runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sqlite/connection.hpp"

namespace kelmora::db {

enum class TouchUpdatedAt { No, Yes };

class PartialUpdate {
  public:
    // `table` and every `part` are literals of the calling store, never input.
    PartialUpdate(std::string_view table, TouchUpdatedAt touch) : table_(table), touch_(touch) {}

    void set(std::string_view part, const std::optional<std::string>& value) {
        if (value)
            add(part, *value);
    }
    void set(std::string_view part, const std::optional<std::int64_t>& value) {
        if (value)
            add(part, *value);
    }
    void set(std::string_view part, const std::optional<bool>& value) {
        if (value)
            add(part, std::int64_t{*value ? 1 : 0});
    }
    // For enumerations and other values the store turns into text first.
    void set_text(std::string_view part, std::string_view value) { add(part, std::string(value)); }

    bool empty() const { return parts_.empty(); }
    // "UPDATE <table> SET a = ?, b = ?[, updated_at = datetime('now')] WHERE id = ?"
    std::string sql() const;
    // Runs the statement, or nothing when no field was given.
    sqlite::Result<void> run(sqlite::Connection& c, std::int64_t id) const;

  private:
    using Value = std::variant<std::int64_t, std::string>;
    void add(std::string_view part, Value value) {
        parts_.push_back(part);
        values_.push_back(std::move(value));
    }
    std::string_view table_;
    TouchUpdatedAt touch_;
    std::vector<std::string_view> parts_;
    std::vector<Value> values_;
};

}  // namespace kelmora::db
