#pragma once
// Images beside an action's notes and beside a progress entry: files in the images folder, one
// row each. Both kinds share one body; they differ only in their table.
#include <cstdint>
#include <functional>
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

// Removes the row with that id, then the named file unless a row still names it; the two are
// not checked against each other.
Result<void> delete_action_notes_image(AppHandle app, const AppState& state, std::int64_t id,
                                       std::string file_name);
Result<void> delete_progress_image(AppHandle app, const AppState& state, std::int64_t id,
                                   std::string file_name);

inline constexpr const char* kImagesLogTarget = "kelmora_lib::commands::images";

// Runs `delete_rows(c)` in one transaction; it deletes rows and answers the image files they
// named. Once that is committed, the files no row names any more are removed; a file that cannot
// be removed stays and is logged. A failure changes nothing, rows or files.
Result<void> delete_rows_then_images(
    const AppHandle& app, const AppState& state,
    const std::function<Result<std::vector<std::string>>(sqlite::Connection&)>& delete_rows);

// The absolute path of a file in the images folder, whether or not it exists.
Result<std::string> get_image_path(AppHandle app, std::string file_name);

}  // namespace kelmora::commands
