#include "db/actions.hpp"
#include "sqlite/query.hpp"

namespace kelmora::db::actions {

namespace {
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
    if (!inserted)
        return std::unexpected(AppError(std::move(inserted.error())));
    return sqlite::query_row(c, std::string(kImageColumns) + " WHERE id = ?1",
                             sqlite::read_record<ActionNotesImage>, c.last_insert_rowid());
}

Result<void> delete_notes_image(sqlite::Connection& c, std::int64_t id) {
    return sqlite::exec(c, "DELETE FROM action_notes_images WHERE id = ?1", id);
}

}  // namespace kelmora::db::actions
