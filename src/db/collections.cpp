/*
 * Keeps the collections and works out their statistics. Create and update end in get_collection,
 * so they return the stored row. The statistics come from two queries, one counting projects and
 * one counting actions grouped by status, whose rows count_for routes to the matching counter.
 */
#include "db/collections.hpp"

#include <string_view>
#include <utility>

#include "db/partial_update.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::collections {

namespace {

// One mapper for both the single read and the list; their SELECTs name the fields of the
// Collection record in its order.
sqlite::Result<Collection> map_collection_row(const sqlite::Row& row) {
    return sqlite::read_record<Collection>(row);
}

// Exact, case-sensitive status texts; any other text is not counted.
std::int32_t* count_for(CollectionActionStats& stats, std::string_view status) {
    // The pointers lead into the caller's `stats`, so the returned one is valid only as long as
    // that object lives. A new status needs a field in the struct and an entry here, or its count
    // is dropped.
    std::pair<std::string_view, std::int32_t*> fields[] = {
        {"inbox", &stats.inbox},     {"ready", &stats.ready},     {"doing", &stats.doing},
        {"waiting", &stats.waiting}, {"blocked", &stats.blocked}, {"done", &stats.done},
        {"dropped", &stats.dropped},
    };
    for (auto [name, field] : fields)
        if (name == status)
            return field;
    return nullptr;
}

}  // namespace

Result<Collection> get_collection(sqlite::Connection& c, std::int64_t id) {
    return sqlite::query_row(c,
                             "SELECT id, name, color, description, sort_order, created_at, "
                             "updated_at FROM project_collections WHERE id = ?1",
                             map_collection_row, id);
}

// Collections sharing a `sort_order` are listed by name.
Result<std::vector<Collection>> list_collections(sqlite::Connection& c) {
    return sqlite::query_map(
        c,
        "SELECT id, name, color, description, sort_order, created_at, "
        "updated_at FROM project_collections ORDER BY sort_order ASC, name ASC",
        map_collection_row);
}

// `sort_order` is not given, so a new collection starts with the column's default place.
Result<Collection> create_collection(sqlite::Connection& c, const CreateCollectionInput& input) {
    KELMORA_TRY(sqlite::exec(
        c, "INSERT INTO project_collections (name, color, description) VALUES (?1, ?2, ?3)",
        input.name, input.color, input.description));
    return get_collection(c, c.last_insert_rowid());
}

Result<Collection> update_collection(sqlite::Connection& c, std::int64_t id,
                                     const UpdateCollectionInput& input) {
    PartialUpdate update("project_collections", TouchUpdatedAt::Yes);
    update.set_given("name = ?", input.name);
    update.set_given("color = ?", input.color);
    // The one field an update can empty: "" clears the description, while for the others there is
    // no input that clears them.
    update.set_given_or_clear("description = ?", input.description);
    update.set_given("sort_order = ?", input.sort_order);
    KELMORA_TRY(update.run(c, id));
    return get_collection(c, id);
}

Result<void> delete_collection(sqlite::Connection& c, std::int64_t id) {
    // The foreign key clears `collection_id` of the member projects.
    return sqlite::exec(c, "DELETE FROM project_collections WHERE id = ?1", id);
}

// Binds the new place as ?1 and the row id as ?2.
Result<void> reorder_collections(sqlite::Connection& c,
                                 const std::vector<ReorderCollectionInput>& items) {
    return reorder_rows(c,
                        "UPDATE project_collections SET sort_order = ?1, updated_at = "
                        "datetime('now') WHERE id = ?2",
                        items);
}

// Counts over the `collection_id` of projects and never looks up the collection itself, which is
// why an unknown id is no error.
Result<CollectionStats> get_collection_stats(sqlite::Connection& c, std::int64_t collection_id) {
    // Starts at zero throughout, which matters because GROUP BY returns no row for a status that
    // no action has.
    CollectionStats stats;
    stats.project_count =
        KELMORA_TRY(sqlite::query_row(c, "SELECT COUNT(*) FROM projects WHERE collection_id = ?1",
                                      sqlite::column<std::int32_t>(0), collection_id));
    // Subtasks carry their own project_id, so they are counted like top-level actions.
    auto rows = KELMORA_TRY(sqlite::query_map(
        c,
        "SELECT a.status, COUNT(*) as cnt FROM actions a JOIN projects p ON a.project_id = p.id "
        "WHERE p.collection_id = ?1 GROUP BY a.status",
        [](const sqlite::Row& row) -> sqlite::Result<std::pair<std::string, std::int32_t>> {
            auto status = KELMORA_TRY(row.get<std::string>(0));
            auto count = KELMORA_TRY(row.get<std::int32_t>(1));
            return std::pair{std::move(status), count};
        },
        collection_id));
    // Each status comes once, so the count is assigned rather than added. Rows of ready 4 and done
    // 2 set those two fields and leave the other five at 0; a status unknown to count_for is
    // skipped.
    for (const auto& [status, count] : rows)
        if (auto* field = count_for(stats.action_stats, status))
            *field = count;
    return stats;
}

}  // namespace kelmora::db::collections
