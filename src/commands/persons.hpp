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
Result<db::persons::Person> create_person(const AppState& state,
                                          db::persons::CreatePersonInput input);
Result<db::persons::Person> update_person(const AppState& state, std::int64_t id,
                                          db::persons::UpdatePersonInput input);

}  // namespace kelmora::commands
