/*
 * Declares the commands that create, update, resolve and list blockers. They take the application
 * state and return either a value from db::blockers or an error.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "db/blockers.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

Result<db::blockers::Blocker> create_blocker(const AppState& state,
                                             db::blockers::CreateBlockerInput input);
// `id` names the blocker to change, and `input` carries the changes separately.
Result<db::blockers::Blocker> update_blocker(const AppState& state, std::int64_t id,
                                             db::blockers::UpdateBlockerInput input);
Result<db::blockers::Blocker> resolve_blocker(const AppState& state, std::int64_t id);
// `action_id` is the action's id, not a blocker's.
Result<std::vector<db::blockers::Blocker>> list_blockers_for_action(const AppState& state,
                                                                    std::int64_t action_id);

}  // namespace kelmora::commands
