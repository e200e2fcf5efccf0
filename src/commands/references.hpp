#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "db/references.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

Result<std::vector<db::references::ActionReference>> list_references(const AppState& state,
                                                                     std::int64_t action_id);
Result<db::references::ActionReference> get_reference(const AppState& state, std::int64_t id);
Result<db::references::ActionReference> create_reference(
    const AppState& state, std::int64_t action_id, db::references::CreateReferenceInput input);
Result<db::references::ActionReference> update_reference(
    const AppState& state, std::int64_t id, db::references::UpdateReferenceInput input);
Result<void> delete_reference(const AppState& state, std::int64_t id);

// Hands the reference's path, whatever its kind, to the system opener.
Result<void> open_reference(AppHandle app, db::references::ActionReference reference);
// Opens only texts that begin with "http://" or "https://".
Result<void> open_url(AppHandle app, std::string url);

}  // namespace kelmora::commands
