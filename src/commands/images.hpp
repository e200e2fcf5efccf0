#pragma once
// Images beside an action's notes and beside a progress entry: files in the images folder, one
// row each. Both kinds share one body; they differ only in their table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "db/actions.hpp"
#include "db/progress.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

// Writes the file before the row: a failed row write removes the file again.
Result<db::actions::ActionNotesImage> upload_action_notes_image(
    AppHandle app, const AppState& state, std::int64_t action_id,
    std::vector<std::uint8_t> image_data, std::optional<std::string> original_name);
Result<db::progress::ProgressImage> upload_progress_image(AppHandle app, const AppState& state,
                                                          std::int64_t progress_id,
                                                          std::vector<std::uint8_t> image_data,
                                                          std::optional<std::string> original_name);

// Removes the named file, then the row with that id; the two are not checked against each other.
Result<void> delete_action_notes_image(AppHandle app, const AppState& state, std::int64_t id,
                                       std::string file_name);
Result<void> delete_progress_image(AppHandle app, const AppState& state, std::int64_t id,
                                   std::string file_name);

// The absolute path of a file in the images folder, whether or not it exists.
Result<std::string> get_image_path(AppHandle app, std::string file_name);

}  // namespace kelmora::commands
