/*
 * Keeps the rows that tie image files to an action's notes and answers which files belong to an
 * action tree or to no row. It handles names only and touches no file on disk. The last two
 * functions look at progress images as well, because a file may be named by either table.
 */
#include "db/actions.hpp"

#include <algorithm>

#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::actions {

namespace {
// The columns stand in the field order of ActionNotesImage, the record read_record builds from
// them.
constexpr std::string_view kImageColumns =
    "SELECT id, action_id, file_name, original_name, created_at FROM action_notes_images";
}

Result<std::vector<ActionNotesImage>> list_notes_images(sqlite::Connection& c,
                                                        std::int64_t action_id) {
    return sqlite::query_map(
        c, std::string(kImageColumns) + " WHERE action_id = ?1 ORDER BY created_at ASC",
        sqlite::read_record<ActionNotesImage>, action_id);
}

Result<ActionNotesImage> add_notes_image(sqlite::Connection& c, std::int64_t action_id,
                                         std::string_view file_name,
                                         const std::optional<std::string>& original_name) {
    auto inserted =
        sqlite::exec(c,
                     "INSERT INTO action_notes_images (action_id, file_name, original_name) "
                     "VALUES (?1, ?2, ?3)",
                     action_id, file_name, original_name);
    // Returning here matters: after a failed insert, last_insert_rowid would still name an earlier
    // row.
    if (!inserted)
        return std::unexpected(AppError(std::move(inserted.error())));
    return sqlite::query_row(c, std::string(kImageColumns) + " WHERE id = ?1",
                             sqlite::read_record<ActionNotesImage>, c.last_insert_rowid());
}

Result<void> delete_notes_image(sqlite::Connection& c, std::int64_t id) {
    return sqlite::exec(c, "DELETE FROM action_notes_images WHERE id = ?1", id);
}

// The walk starts with `id` itself: action 1 with child 2 and grandchild 3 gives the tree 1, 2, 3.
// The outer UNION ALL keeps duplicates, so a name used by two rows comes back twice.
Result<std::vector<std::string>> image_files_of_tree(sqlite::Connection& c, std::int64_t id) {
    // UNION, not UNION ALL: a subtask cycle in an edited file ends the walk instead of looping.
    return sqlite::query_map(
        c,
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT a.id FROM actions a JOIN tree ON "
        "a.parent_id = tree.id) "
        "SELECT file_name FROM action_notes_images WHERE action_id IN (SELECT id FROM tree) "
        "UNION ALL SELECT pi.file_name FROM progress_images pi JOIN action_progress ap ON "
        "pi.progress_id = ap.id WHERE ap.action_id IN (SELECT id FROM tree)",
        sqlite::column<std::string>(0), id);
}

Result<std::vector<std::string>> files_named_by_no_row(sqlite::Connection& c,
                                                       const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& name : names) {
        auto named = KELMORA_TRY(sqlite::query_row(
            c,
            "SELECT EXISTS (SELECT 1 FROM action_notes_images WHERE file_name = ?1) OR EXISTS "
            "(SELECT 1 FROM progress_images WHERE file_name = ?1)",
            sqlite::column<bool>(0), name));
        // A repeated name is answered once, at its first position: for "a", "b", "a" with only "b"
        // in a row, the result is "a".
        if (!named && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    return out;
}

}  // namespace kelmora::db::actions
