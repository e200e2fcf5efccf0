/*
 * Turns the collected parts into one UPDATE of a single row, binds their values and steps it to
 * its end; the first failing call ends the run with its error.
 */
#include "db/updates.hpp"

namespace kelmora::db {

sqlite::Result<void> PartialUpdate::run(sqlite::Connection& c, std::string_view table,
                                        std::int64_t id) const {
    // Without this return, an empty update would still change updated_at.
    if (parts_.empty())
        return {};
    std::string sql = "UPDATE ";
    sql.append(table).append(" SET ");
    for (auto part : parts_) sql.append(part).append(", ");
    sql.append("updated_at = datetime('now') WHERE id = ?");

    auto st = c.prepare(sql);
    if (!st)
        return std::unexpected(std::move(st.error()));
    // Parameters count from 1 in the order of the parts, so after two values the id is bound at 3.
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
    auto ok = st->bind_int64(index, id);
    if (!ok)
        return ok;
    while (true) {
        auto more = st->step();
        if (!more)
            return std::unexpected(std::move(more.error()));
        if (!*more)
            return {};
    }
}

}  // namespace kelmora::db
