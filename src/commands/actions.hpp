#pragma once
// The action commands with more to do than one store call (the others are named in the table).
#include <array>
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

// Answered as the two-element array [total, done].
Result<std::array<std::int32_t, 2>> count_subtasks(const AppState& state, std::int64_t parent_id);

}  // namespace kelmora::commands
