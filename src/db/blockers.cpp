/*
 * Stores and reads the blockers of an action. The reads share one column list and turn rows into
 * Blocker records, with the type column going through the FromColumn specialisation. Each write is
 * followed by get_blocker, so the caller receives the row as stored, with the values the database
 * filled in.
 */
#include "db/blockers.hpp"

#include <boost/describe/enum_to_string.hpp>

#include "db/partial_update.hpp"
#include "record.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::sqlite {
Result<db::blockers::BlockerType> FromColumn<db::blockers::BlockerType>::read(const Statement& s,
                                                                              int i) {
    // A column that cannot be read as text is an error and is passed on; only a text that names no
    // enumerator falls back to `external`.
    auto text = FromColumn<std::string>::read(s, i);
    if (!text)
        return std::unexpected(std::move(text.error()));
    return enum_from_text<db::blockers::BlockerType>(*text).value_or(
        db::blockers::BlockerType::external);
}
}  // namespace kelmora::sqlite

namespace kelmora::db::blockers {

namespace {
// Names the same columns in the same order as the Blocker record; a field added there has to be
// added here too.
constexpr const char* kSelect =
    "SELECT id, action_id, blocker_type, description, blocking_action_id, expected_resolve_date, "
    "resolved_at, created_at, updated_at FROM blockers";
}  // namespace

Result<Blocker> get_blocker(sqlite::Connection& c, std::int64_t id) {
    return KELMORA_TRY(
        sqlite::query_row(c, cat(kSelect, " WHERE id = ?1"), sqlite::read_record<Blocker>, id));
}

Result<Blocker> create_blocker(sqlite::Connection& c, const CreateBlockerInput& input) {
    KELMORA_TRY(
        sqlite::exec(c,
                     "INSERT INTO blockers (action_id, blocker_type, description, "
                     "blocking_action_id, expected_resolve_date) VALUES (?1, ?2, ?3, ?4, ?5)",
                     input.action_id, input.blocker_type, input.description,
                     input.blocking_action_id, input.expected_resolve_date));
    // The row id belongs to this connection's latest insert, so no other insert may come between
    // the two calls.
    return get_blocker(c, c.last_insert_rowid());
}

Result<Blocker> update_blocker(sqlite::Connection& c, std::int64_t id,
                               const UpdateBlockerInput& input) {
    // `resolved_at` is not among the fields, so an edit neither resolves nor reopens a blocker.
    PartialUpdate update("blockers", TouchUpdatedAt::Yes);
    update.set_given("blocker_type = ?", input.blocker_type);
    update.set_given("description = ?", input.description);
    update.set_given("blocking_action_id = ?", input.blocking_action_id);
    update.set_given("expected_resolve_date = ?", input.expected_resolve_date);
    KELMORA_TRY(update.run(c, id));
    return get_blocker(c, id);
}

// Resolved blockers are listed too; the caller tells them apart by `resolved_at`. An action
// without blockers gives an empty list.
Result<std::vector<Blocker>> list_blockers_for_action(sqlite::Connection& c,
                                                      std::int64_t action_id) {
    return KELMORA_TRY(
        sqlite::query_map(c, cat(kSelect, " WHERE action_id = ?1 ORDER BY created_at DESC"),
                          sqlite::read_record<Blocker>, action_id));
}

Result<Blocker> resolve_blocker(sqlite::Connection& c, std::int64_t id) {
    KELMORA_TRY(sqlite::exec(c,
                             "UPDATE blockers SET resolved_at = datetime('now'), updated_at = "
                             "datetime('now') WHERE id = ?1",
                             id));
    // Also what reports an unknown id, as the update succeeds without touching a row.
    return get_blocker(c, id);
}

}  // namespace kelmora::db::blockers
