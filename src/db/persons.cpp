/*
 * Reads and writes rows of the persons table. Both reads select the same columns and build each
 * record through one row reader, so the column list and the reader have to change together. Both
 * writes finish by fetching the row again, which gives the caller the values the table itself
 * filled in.
 */
#include "db/persons.hpp"

#include "db/partial_update.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::persons {

namespace {

constexpr const char* kColumns =
    "SELECT id, name, email, phone, notes, is_archived, created_at, updated_at FROM persons";

// Takes the columns by position, in the order of kColumns, and stops at the first one that cannot
// be read.
sqlite::Result<Person> read_person(const sqlite::Row& row) {
    Person p;
    p.id = KELMORA_TRY(row.get<std::int64_t>(0));
    p.name = KELMORA_TRY(row.get<std::string>(1));
    p.email = KELMORA_TRY(row.get<std::optional<std::string>>(2));
    p.phone = KELMORA_TRY(row.get<std::optional<std::string>>(3));
    p.notes = KELMORA_TRY(row.get<std::optional<std::string>>(4));
    // Any number but 0 counts as archived, so 2 reads as true.
    p.is_archived = KELMORA_TRY(row.get<std::int32_t>(5)) != 0;
    p.created_at = KELMORA_TRY(row.get<std::string>(6));
    p.updated_at = KELMORA_TRY(row.get<std::string>(7));
    return p;
}

}  // namespace

Result<Person> get_person(sqlite::Connection& c, std::int64_t id) {
    return KELMORA_TRY(sqlite::query_row(c, cat(kColumns, " WHERE id = ?1"), read_person, id));
}

Result<std::vector<Person>> list_persons(sqlite::Connection& c, bool include_archived) {
    // NOT reads the flag as the row reader does: a text that is no number counts as 0.
    static const std::string kActive = cat(kColumns, " WHERE NOT is_archived ORDER BY name ASC");
    // Built on the first call and kept. Persons of equal name have no second sort key, so their
    // order among themselves is not fixed.
    static const std::string kAll = cat(kColumns, " ORDER BY name ASC");
    return KELMORA_TRY(sqlite::query_map(c, include_archived ? kAll : kActive, read_person));
}

Result<Person> create_person(sqlite::Connection& c, const CreatePersonInput& input) {
    KELMORA_TRY(
        sqlite::exec(c, "INSERT INTO persons (name, email, phone, notes) VALUES (?1, ?2, ?3, ?4)",
                     input.name, input.email, input.phone, input.notes));
    // The row id is the connection's latest insert, so no other insert may come between the two
    // steps.
    return get_person(c, c.last_insert_rowid());
}

Result<Person> update_person(sqlite::Connection& c, std::int64_t id,
                             const UpdatePersonInput& input) {
    PartialUpdate update("persons", TouchUpdatedAt::Yes);
    update.set_given("name = ?", input.name);
    update.set_given("email = ?", input.email);
    update.set_given("phone = ?", input.phone);
    update.set_given("notes = ?", input.notes);
    update.set_given("is_archived = ?", input.is_archived);
    KELMORA_TRY(update.run(c, id));
    return get_person(c, id);
}

}  // namespace kelmora::db::persons
