#pragma once
// The action commands: each locks the database and runs one operation of the action store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/actions.hpp"
#include "error.hpp"
#include "record.hpp"
#include "state.hpp"

namespace kelmora::commands {

using db::actions::Action;

Result<json::Json> list_actions(const AppState& state,
                                std::optional<db::actions::ListActionsFilter> filter);
Result<Action> get_action(const AppState& state, std::int64_t id);
Result<Action> create_action(const AppState& state, db::actions::CreateActionInput input);
Result<std::vector<Action>> batch_create_actions(
    const AppState& state, std::vector<db::actions::CreateActionInput> inputs);
Result<Action> update_action(const AppState& state, std::int64_t id,
                             db::actions::UpdateActionInput input);
Result<Action> change_action_status(const AppState& state, std::int64_t id,
                                    db::actions::ChangeStatusInput input);
Result<void> delete_action(const AppState& state, std::int64_t id);
Result<Action> set_focus_slot(const AppState& state, std::int64_t id,
                              db::actions::SetFocusSlotInput input);
Result<Action> clear_focus_slot(const AppState& state, std::int64_t id);
Result<json::Json> list_all_subtasks(const AppState& state);
Result<json::Json> list_subtasks(const AppState& state, std::int64_t parent_id);
// Answered as the two-element array [total, done].
Result<std::vector<std::int32_t>> count_subtasks(const AppState& state, std::int64_t parent_id);
Result<void> reorder_actions(const AppState& state,
                             std::vector<db::actions::ReorderActionInput> items);
Result<std::vector<Action>> carry_over_focus_actions(const AppState& state, std::string today);

}  // namespace kelmora::commands
