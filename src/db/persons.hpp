/*
 * Defines the person record, the inputs for creating and changing one, and the store functions
 * that work on a caller's connection. The inputs carry only what a caller may choose; the id and
 * both times are not among them.
 */
#pragma once
// The people an action can wait for. Persons are archived, never deleted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::persons {

struct Person {
    std::int64_t id = 0;
    std::string name;
    // No value stands for NULL in the column; the same holds for phone and notes.
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> notes;
    bool is_archived = false;
    std::string created_at;
    std::string updated_at;
};
KELMORA_RECORD(Person, id, name, email, phone, notes, is_archived, created_at, updated_at)

struct CreatePersonInput {
    std::string name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> notes;
};
KELMORA_RECORD(CreatePersonInput, name, email, phone, notes)

// Absent and null both keep the column.
struct UpdatePersonInput {
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> notes;
    // Archiving has no function of its own: true here archives through update_person, false
    // restores.
    std::optional<bool> is_archived;
};
KELMORA_RECORD(UpdatePersonInput, name, email, phone, notes, is_archived)

Result<Person> get_person(sqlite::Connection& c, std::int64_t id);
// Sorted by name; archived persons are mixed in when include_archived is true.
Result<std::vector<Person>> list_persons(sqlite::Connection& c, bool include_archived);
Result<Person> create_person(sqlite::Connection& c, const CreatePersonInput& input);
Result<Person> update_person(sqlite::Connection& c, std::int64_t id,
                             const UpdatePersonInput& input);

}  // namespace kelmora::db::persons
