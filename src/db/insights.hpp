#pragma once
// Insight statistics of one day over the whole database: risks of the moment, the health of each
// active project over the last two weeks, throughput patterns of the last month and the recent
// progress notes. Read-only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::insights {

struct LongBlockedAction {
    std::int64_t actionId = 0;
    std::string title;
    std::optional<std::string> projectName;
    std::int32_t blockedDays = 0;
    std::string blockerType;
    std::string blockerDescription;
};
KELMORA_RECORD(LongBlockedAction, actionId, title, projectName, blockedDays, blockerType,
               blockerDescription)

struct OverdueAction {
    std::int64_t actionId = 0;
    std::string title;
    std::optional<std::string> projectName;
    std::string dueDate;
    std::int32_t overdueDays = 0;
};
KELMORA_RECORD(OverdueAction, actionId, title, projectName, dueDate, overdueDays)

struct StaleProject {
    std::int64_t projectId = 0;
    std::string projectName;
    std::int32_t daysSinceActivity = 0;
};
KELMORA_RECORD(StaleProject, projectId, projectName, daysSinceActivity)

struct LongWaitingAction {
    std::int64_t actionId = 0;
    std::string title;
    std::optional<std::string> personName;
    std::int32_t waitingDays = 0;
};
KELMORA_RECORD(LongWaitingAction, actionId, title, personName, waitingDays)

struct InsightRisks {
    std::vector<LongBlockedAction> longBlockedActions;
    std::int32_t inboxCount = 0;
    std::vector<StaleProject> staleProjects;
    std::vector<OverdueAction> overdueActions;
    std::vector<LongWaitingAction> longWaitingActions;
};
KELMORA_RECORD(InsightRisks, longBlockedActions, inboxCount, staleProjects, overdueActions,
               longWaitingActions)

struct ProjectHealth {
    std::int64_t projectId = 0;
    std::string projectName;
    std::optional<std::string> projectColor;
    std::int32_t completedCount = 0;      // the 15 days up to today
    std::int32_t createdCount = 0;        // the same window
    std::int32_t blockedCount = 0;        // top-level actions blocked now
    std::int32_t progressCount = 0;       // notes dated in the window
    std::int32_t prevCompletedCount = 0;  // the 14 days before the window
    std::string healthStatus;             // "active", "slowing" or "stale"
    std::string trend;                    // "up", "down" or "stable"
};
KELMORA_RECORD(ProjectHealth, projectId, projectName, projectColor, completedCount, createdCount,
               blockedCount, progressCount, prevCompletedCount, healthStatus, trend)

struct WeeklyThroughput {
    std::string weekLabel;  // "MM-DD-MM-DD"
    std::int32_t count = 0;
};
KELMORA_RECORD(WeeklyThroughput, weekLabel, count)

struct EfficiencyStats {
    std::vector<std::int32_t> weekdayDistribution;   // seven counts, Monday first
    std::vector<WeeklyThroughput> weeklyThroughput;  // four weeks, oldest first
    double avgLifecycleDays = 0;
    double avgBlockerResolveDays = 0;
    std::int32_t doneCount = 0;
    std::int32_t droppedCount = 0;
};
KELMORA_RECORD(EfficiencyStats, weekdayDistribution, weeklyThroughput, avgLifecycleDays,
               avgBlockerResolveDays, doneCount, droppedCount)

struct RecentProgressEntry {
    std::string actionTitle;
    std::optional<std::string> projectName;
    std::string content;
    std::string occurredAt;  // "YYYY-MM-DD"
};
KELMORA_RECORD(RecentProgressEntry, actionTitle, projectName, content, occurredAt)

struct InsightSummary {
    InsightRisks risks;
    std::vector<ProjectHealth> projectHealth;  // active projects in their sort order
    EfficiencyStats efficiency;
    std::vector<RecentProgressEntry> recentProgress;  // newest first, at most 50
};
KELMORA_RECORD(InsightSummary, risks, projectHealth, efficiency, recentProgress)

// The statistics of `today` ("YYYY-MM-DD"). The caller holds the database lock.
Result<InsightSummary> compute_insight_summary(sqlite::Connection& c, const std::string& today);

// The date `days` after `today` as "%Y-%m-%d"; a `today` that is not a date counts from the local
// calendar date instead.
std::string date_offset_text(std::string_view today, std::int32_t days);

}  // namespace kelmora::db::insights
