/*
 * Answers the stored persons through with_connection; an absent `include_archived` reaches the
 * query as false.
 */
#include "commands/persons.hpp"

namespace kelmora::commands {

Result<std::vector<db::persons::Person>> list_persons(const AppState& state,
                                                      std::optional<bool> include_archived) {
    return with_connection(state, [&](sqlite::Connection& c) {
        return db::persons::list_persons(c, include_archived.value_or(false));
    });
}

}  // namespace kelmora::commands
