#pragma once
// The final swap of a restore, recorded so that a crash at any point can be completed or undone.
//
// The staged database and folders replace the live ones by renames. Before the first rename the
// plan (the renames in order and how many are done) is written to "swap_plan.json" in the staging
// folder, and it is rewritten after each one. The previous data stays in the staging folder until
// the restored database has been opened: then `confirm` removes it, or `undo` puts it back.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "data_paths.hpp"

namespace kelmora::backup {

// The plan's file in the staging folder.
inline std::filesystem::path swap_plan_file(const DataPaths& t) {
    return t.restore_staging / "swap_plan.json";
}

// What a start did with a restore the user asked for: the archive whose data is now in place and
// awaits its check, or why the restore did not happen (logged). Neither: none was pending.
struct RestoreOutcome {
    std::optional<std::string> archive = std::nullopt;
    std::optional<std::string> failure = std::nullopt;
};

// Called with the number of renames done, each time the plan records it (0: before the first).
using SwapProgress = std::function<void(std::size_t)>;

// Moves the staged files into place, the plan recorded first. On a failure the renames done are
// reversed and the error is returned; the previous data is then live again.
std::expected<void, std::string> swap_in(const DataPaths& t, const std::string& archive,
                                         const SwapProgress& progress = {});

// A swap found at start: the archive it came from, once any unfinished renames have been
// completed; or, when that fails, the failure (the renames undone). Neither when there is none.
RestoreOutcome resume_swap(const DataPaths& t);

// The restored data works: the previous data and the staging folder go.
void confirm_swap(const DataPaths& t);
// The restored data does not work: the previous data is put back (the restored files are left
// nowhere) and the staging folder goes.
void undo_swap(const DataPaths& t);

}  // namespace kelmora::backup
