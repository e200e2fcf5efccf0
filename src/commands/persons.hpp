/*
 * Declares the read of the stored persons; a caller may leave the archived choice open, which
 * counts as false.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "db/persons.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

Result<std::vector<db::persons::Person>> list_persons(const AppState& state,
                                                      std::optional<bool> include_archived);

}  // namespace kelmora::commands
