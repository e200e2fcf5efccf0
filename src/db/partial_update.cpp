#include "db/partial_update.hpp"

namespace kelmora::db {

std::string PartialUpdate::sql() const {
    std::string sql = "UPDATE ";
    sql.append(table_).append(" SET ");
    bool first = true;
    auto add = [&](std::string_view fragment) {
        if (!first)
            sql += ", ";
        first = false;
        sql += fragment;
    };
    for (auto part : parts_) add(part);
    for (auto fragment : extra_) add(fragment);
    if (touch_ == TouchUpdatedAt::Yes)
        add("updated_at = datetime('now')");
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
        auto ok = std::visit(
            [&](const auto& v) -> sqlite::Result<void> {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                    return st->bind_null(index);
                else
                    return sqlite::bind(*st, index, v);
            },
            value);
        if (!ok)
            return ok;
        ++index;
    }
    if (auto ok = st->bind_int64(index, id); !ok)
        return ok;
    for (;;) {
        auto more = st->step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return {};
    }
}

}  // namespace kelmora::db
