#pragma once
// Images beside an action's notes: files in the images folder, one row each.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "db/actions.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

// Writes the file before the row: a failed row write leaves the file in the folder.
Result<db::actions::ActionNotesImage> upload_action_notes_image(
    AppHandle app, const AppState& state, std::int64_t action_id,
    std::vector<std::uint8_t> image_data, std::optional<std::string> original_name);
// Removes the named file, then the row with that id; the two are not checked against each other.
Result<void> delete_action_notes_image(AppHandle app, const AppState& state, std::int64_t id,
                                       std::string file_name);

}  // namespace kelmora::commands
