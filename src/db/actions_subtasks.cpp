/*
 * Reads subtasks, which are rows of `actions` with a `parent_id`, as lists or as a pair of counts,
 * and stores a new manual order. Both lists sort by `sort_order` and put the newer row first where
 * two share a place.
 */
#include "db/actions.hpp"
#include "db/json_rows.hpp"
#include "db/partial_update.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::actions {

Result<json::JsonArray<Action>> list_subtasks(sqlite::Connection& c, std::int64_t parent_id) {
    return query_json<Action>(
        c, cat(kActionColumns, " WHERE parent_id = ?1 ORDER BY sort_order ASC, created_at DESC"),
        parent_id);
}

Result<std::pair<std::int32_t, std::int32_t>> count_subtasks(sqlite::Connection& c,
                                                             std::int64_t parent_id) {
    // An aggregate without GROUP BY gives one row even when nothing matches, so a parent without
    // subtasks yields {0, 0}. Three subtasks with one done yield {3, 1}.
    return sqlite::query_row(
        c,
        "SELECT COUNT(*) as total, SUM(CASE WHEN status = 'done' THEN 1 ELSE 0 END) as done "
        "FROM actions WHERE parent_id = ?1",
        [](const sqlite::Row& row) -> sqlite::Result<std::pair<std::int32_t, std::int32_t>> {
            auto total = KELMORA_TRY(row.get<std::int32_t>(0));
            // SUM over no rows is NULL.
            auto done = KELMORA_TRY(row.get<std::optional<std::int32_t>>(1));
            return std::pair{total, done.value_or(0)};
        },
        parent_id);
}

// Sorting by parent first keeps the subtasks of one parent next to each other.
Result<json::JsonArray<Action>> list_all_subtasks(sqlite::Connection& c) {
    return query_json<Action>(c, cat(kActionColumns,
                                     " WHERE parent_id IS NOT NULL ORDER BY parent_id ASC, "
                                     "sort_order ASC, created_at DESC"));
}

Result<void> reorder_actions(sqlite::Connection& c, const std::vector<ReorderActionInput>& items) {
    return reorder_rows(
        c, "UPDATE actions SET sort_order = ?1, updated_at = datetime('now') WHERE id = ?2", items);
}

}  // namespace kelmora::db::actions
