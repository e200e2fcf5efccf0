/*
 * Runs blocker operations by handing the database helpers a closure that calls the matching
 * function in db::blockers. The calls that change data go through with_transaction, and the
 * listing goes through with_connection.
 */
#include "commands/blockers.hpp"

namespace kelmora::commands {

using namespace db::blockers;

Result<Blocker> create_blocker(const AppState& state, CreateBlockerInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::blockers::create_blocker(c, input); });
}

Result<Blocker> update_blocker(const AppState& state, std::int64_t id, UpdateBlockerInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::blockers::update_blocker(c, id, input); });
}

Result<Blocker> resolve_blocker(const AppState& state, std::int64_t id) {
    // The db::blockers:: prefix is required: the bare name would find this command first, and it
    // takes no connection.
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::blockers::resolve_blocker(c, id); });
}

Result<std::vector<Blocker>> list_blockers_for_action(const AppState& state,
                                                      std::int64_t action_id) {
    return with_connection(state, [&](sqlite::Connection& c) {
        return db::blockers::list_blockers_for_action(c, action_id);
    });
}

}  // namespace kelmora::commands
