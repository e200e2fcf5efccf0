#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "db/progress.hpp"
#include "error.hpp"
#include "record.hpp"
#include "state.hpp"

namespace kelmora::commands {

// Deletes the entry with its image rows, then its image files.
Result<void> delete_progress(AppHandle app, const AppState& state, std::int64_t id);
// The most ids one call of get_latest_progress_batch takes.
inline constexpr std::size_t kLatestProgressBatchMax = 500;
// The latest entry of each asked action by its id as a decimal text, null for an action without
// entries (or no such action); an id asked twice is answered once.
Result<std::map<std::string, std::optional<db::progress::ActionProgress>>>
get_latest_progress_batch(const AppState& state, std::vector<std::int64_t> action_ids);

// Progress images. The file is written before its row, and removed before its row is deleted.
Result<db::progress::ProgressImage> upload_progress_image(AppHandle app, const AppState& state,
                                                          std::int64_t progress_id,
                                                          std::vector<std::uint8_t> image_data,
                                                          std::optional<std::string> original_name);
Result<void> delete_progress_image(AppHandle app, const AppState& state, std::int64_t id,
                                   std::string file_name);
// The absolute path of a file in the images folder, whether or not it exists.
Result<std::string> get_image_path(AppHandle app, std::string file_name);

}  // namespace kelmora::commands
