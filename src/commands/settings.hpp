/*
 * Reads and writes single settings by key; writing "schema_version" is refused with an
 * invalid-input error.
 */
#pragma once
#include <optional>
#include <string>

#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

Result<std::optional<std::string>> get_setting(const AppState& state, std::string key);
Result<void> set_setting(const AppState& state, std::string key, std::string value);

}  // namespace kelmora::commands
