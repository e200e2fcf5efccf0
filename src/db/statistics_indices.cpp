#include "db/statistics_indices.hpp"

#include <array>

#include "db/database.hpp"
#include "log.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db {

namespace {

// The statistics compare date() of a stamp with a window of days, so the indices hold that
// expression: a window is then a range of the index instead of a scan of every row. The stamp
// itself follows it, so a count reads the index alone.
constexpr std::array kIndices{
    // Per project: its actions by status (the collection counts), its completions in a window.
    StatisticsIndex{"actions", "idx_actions_project_status_completed",
                    "actions(project_id, status, date(completed_at), completed_at)"},
    // Per project: the actions created in a window.
    StatisticsIndex{"actions", "idx_actions_project_created",
                    "actions(project_id, date(created_at), created_at)"},
    // Completions in a window over all projects, with the creation for the lifecycle.
    StatisticsIndex{"actions", "idx_actions_status_completed",
                    "actions(status, date(completed_at), completed_at, created_at)"},
    StatisticsIndex{"actions", "idx_actions_created", "actions(date(created_at), created_at)"},
    // The counts of top-level actions by status.
    StatisticsIndex{"actions", "idx_actions_status_parent", "actions(status, parent_id)"},
    // The overdue actions: the open ones by due date, so that years of finished work are not read.
    StatisticsIndex{"actions", "idx_actions_open_due",
                    "actions(parent_id, due_date) WHERE status NOT IN ('done', 'dropped')"},
    StatisticsIndex{"action_progress", "idx_action_progress_action_occurred",
                    "action_progress(action_id, date(occurred_at), occurred_at)"},
    StatisticsIndex{"action_progress", "idx_action_progress_occurred",
                    "action_progress(date(occurred_at), occurred_at)"},
    StatisticsIndex{"blockers", "idx_blockers_created", "blockers(date(created_at))"},
    StatisticsIndex{"blockers", "idx_blockers_resolved", "blockers(date(resolved_at))"},
};

}  // namespace

std::span<const StatisticsIndex> statistics_indices() {
    return kIndices;
}

void add_statistics_indices(sqlite::Connection& c) {
    std::string table;
    bool present = false;
    for (const StatisticsIndex& index : kIndices) {
        if (index.table != table) {
            table = index.table;
            auto found = sqlite::query_row(
                c, "SELECT COUNT(*) > 0 FROM sqlite_master WHERE type = 'table' AND name = ?1",
                sqlite::column<bool>(0), table);
            if (!found) {
                log::error(kLogTarget,
                           cat("The statistics indices were not made: ", found.error().text()));
                return;
            }
            present = *found;
        }
        if (!present)
            continue;
        // Fixed texts of this table, never input.
        auto made = c.execute(cat("CREATE INDEX IF NOT EXISTS ", index.name, " ON ", index.on));
        if (!made)
            log::error(kLogTarget,
                       cat("The index ", index.name, " was not made: ", made.error().text()));
    }
}

}  // namespace kelmora::db
