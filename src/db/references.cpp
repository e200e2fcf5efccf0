/*
 * Keeps the links of an action to files, folders and web addresses. Rows become records by
 * position through the shared record reader, with the link type decoded by the column reader at
 * the top. Creating a link and changing its title both return the row as read back by
 * get_reference.
 */
#include "db/references.hpp"

#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::sqlite {
Result<db::references::ReferenceType> FromColumn<db::references::ReferenceType>::read(
    const Statement& s, int i) {
    using db::references::ReferenceType;
    auto text = FromColumn<std::string>::read(s, i);
    if (!text)
        return std::unexpected(std::move(text.error()));
    // The comparison is exact, so "URL" in capitals ends up as file. Only a failed read is an
    // error.
    if (*text == "url")
        return ReferenceType::url;
    if (*text == "folder")
        return ReferenceType::folder;
    return ReferenceType::file;
}
}  // namespace kelmora::sqlite

namespace kelmora::db::references {

namespace {
// The columns stand in the field order of ActionReference, because read_record fills the fields by
// position.
constexpr const char* kSelect =
    "SELECT id, action_id, ref_type, path, title, created_at FROM action_references";
}  // namespace

Result<ActionReference> get_reference(sqlite::Connection& c, std::int64_t id) {
    return KELMORA_TRY(sqlite::query_row(c, cat(kSelect, " WHERE id = ?1"),
                                         sqlite::read_record<ActionReference>, id));
}

Result<std::vector<ActionReference>> list_references(sqlite::Connection& c,
                                                     std::int64_t action_id) {
    // An action without links gives an empty list.
    return KELMORA_TRY(
        sqlite::query_map(c, cat(kSelect, " WHERE action_id = ?1 ORDER BY created_at ASC"),
                          sqlite::read_record<ActionReference>, action_id));
}

Result<ActionReference> create_reference(sqlite::Connection& c, std::int64_t action_id,
                                         const CreateReferenceInput& input) {
    KELMORA_TRY(sqlite::exec(c,
                             "INSERT INTO action_references (action_id, ref_type, path, title) "
                             "VALUES (?1, ?2, ?3, ?4)",
                             action_id, input.ref_type, input.path, input.title));
    return get_reference(c, c.last_insert_rowid());
}

Result<ActionReference> update_reference_title(sqlite::Connection& c, std::int64_t id,
                                               const UpdateReferenceInput& input) {
    // Without a title no statement is run and the stored row is returned unchanged. An empty text
    // is a given title and is written.
    if (input.title)
        KELMORA_TRY(sqlite::exec(c, "UPDATE action_references SET title = ?1 WHERE id = ?2",
                                 *input.title, id));
    return get_reference(c, id);
}

Result<void> delete_reference(sqlite::Connection& c, std::int64_t id) {
    KELMORA_TRY(sqlite::exec(c, "DELETE FROM action_references WHERE id = ?1", id));
    return {};
}

}  // namespace kelmora::db::references
