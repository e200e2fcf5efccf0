#include "commands/actions.hpp"

namespace kelmora::commands {

namespace store = db::actions;

Result<json::Json> list_actions(const AppState& state,
                                std::optional<store::ListActionsFilter> filter) {
    return with_connection(state,
                           [&](sqlite::Connection& c) { return store::list_actions(c, filter); });
}

Result<Action> get_action(const AppState& state, std::int64_t id) {
    return with_connection(state, [&](sqlite::Connection& c) { return store::get_action(c, id); });
}

Result<Action> create_action(const AppState& state, store::CreateActionInput input) {
    return with_transaction(state,
                            [&](sqlite::Connection& c) { return store::create_action(c, input); });
}

Result<std::vector<Action>> batch_create_actions(const AppState& state,
                                                 std::vector<store::CreateActionInput> inputs) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return store::batch_create_actions(c, inputs); });
}

Result<Action> update_action(const AppState& state, std::int64_t id,
                             store::UpdateActionInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return store::update_action(c, id, input); });
}

Result<Action> change_action_status(const AppState& state, std::int64_t id,
                                    store::ChangeStatusInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return store::change_action_status(c, id, input); });
}

Result<void> delete_action(const AppState& state, std::int64_t id) {
    return with_transaction(state,
                            [&](sqlite::Connection& c) { return store::delete_action(c, id); });
}

Result<Action> set_focus_slot(const AppState& state, std::int64_t id,
                              store::SetFocusSlotInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return store::set_focus_slot(c, id, input); });
}

Result<Action> clear_focus_slot(const AppState& state, std::int64_t id) {
    return with_transaction(state,
                            [&](sqlite::Connection& c) { return store::clear_focus_slot(c, id); });
}

Result<json::Json> list_all_subtasks(const AppState& state) {
    return with_connection(state,
                           [&](sqlite::Connection& c) { return store::list_all_subtasks(c); });
}

Result<json::Json> list_subtasks(const AppState& state, std::int64_t parent_id) {
    return with_connection(
        state, [&](sqlite::Connection& c) { return store::list_subtasks(c, parent_id); });
}

Result<std::vector<std::int32_t>> count_subtasks(const AppState& state, std::int64_t parent_id) {
    auto counts = with_connection(
        state, [&](sqlite::Connection& c) { return store::count_subtasks(c, parent_id); });
    if (!counts)
        return std::unexpected(std::move(counts.error()));
    return std::vector<std::int32_t>{counts->first, counts->second};
}

Result<void> reorder_actions(const AppState& state, std::vector<store::ReorderActionInput> items) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return store::reorder_actions(c, items); });
}

Result<std::vector<Action>> carry_over_focus_actions(const AppState& state, std::string today) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return store::carry_over_focus_actions(c, today); });
}

}  // namespace kelmora::commands
