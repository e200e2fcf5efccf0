#include "commands/persons.hpp"

namespace kelmora::commands {

Result<std::vector<db::persons::Person>> list_persons(const AppState& state,
                                                      std::optional<bool> include_archived) {
    return with_connection(state, [&](sqlite::Connection& c) {
        return db::persons::list_persons(c, include_archived.value_or(false));
    });
}

Result<db::persons::Person> create_person(const AppState& state,
                                          db::persons::CreatePersonInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::persons::create_person(c, input); });
}

Result<db::persons::Person> update_person(const AppState& state, std::int64_t id,
                                          db::persons::UpdatePersonInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::persons::update_person(c, id, input); });
}

}  // namespace kelmora::commands
