#include "db/partial_update.hpp"

namespace kelmora::db {

std::string PartialUpdate::sql() const {
    std::string sql = "UPDATE ";
    sql += table_;
    sql += " SET ";
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += parts_[i];
    }
    if (touch_ == TouchUpdatedAt::Yes)
        sql += ", updated_at = datetime('now')";
    sql += " WHERE id = ?";
    return sql;
}

sqlite::Result<void> PartialUpdate::run(sqlite::Connection& c, std::int64_t id) const {
    if (empty())
        return {};
    auto st = c.prepare(sql());
    if (!st)
        return std::unexpected(std::move(st.error()));
    int index = 1;
    for (const auto& value : values_) {
        auto bound = std::visit([&](const auto& v) { return sqlite::bind(*st, index, v); }, value);
        if (!bound)
            return bound;
        ++index;
    }
    if (auto bound = sqlite::bind(*st, index, id); !bound)
        return bound;
    for (;;) {
        auto more = st->step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return {};
    }
}

}  // namespace kelmora::db
