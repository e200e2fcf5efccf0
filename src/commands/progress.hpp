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

}  // namespace kelmora::commands
