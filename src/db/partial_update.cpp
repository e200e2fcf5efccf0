/*
 * Joins the collected fragments into one statement and runs it; the extra and updated_at fragments
 * are added without values, so values_ still lines up with the placeholders of parts_.
 */
#include "db/partial_update.hpp"
#include "sqlite/query.hpp"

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
    // A copy, so that the id is not left in values_ and run can be repeated.
    sqlite::Params params = values_;
    params.add(id);
    return sqlite::exec(c, sql(), params);
}

}  // namespace kelmora::db
