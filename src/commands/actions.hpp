#pragma once
// The action commands with more to do than one store call (the others are named in the table).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "db/actions.hpp"
#include "error.hpp"
#include "record.hpp"
#include "state.hpp"

namespace kelmora::commands {

using db::actions::Action;

// Answered as the two-element array [total, done].
Result<std::array<std::int32_t, 2>> count_subtasks(const AppState& state, std::int64_t parent_id);

// Deletes the action with its subtree and everything hanging off them, then the image files
// their notes and progress named.
Result<void> delete_action(AppHandle app, const AppState& state, std::int64_t id);

}  // namespace kelmora::commands
