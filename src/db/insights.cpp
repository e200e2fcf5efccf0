/*
 * Builds the summary from a series of separate read queries: the risks first, then project health,
 * efficiency and the recent notes. compute_insight_summary turns today into earlier window bounds
 * with date_offset_text and binds them as text; SQLite filters and counts, and the code here joins
 * the per-project counts by id, derives health and trend, and reorders the weekdays. The first
 * failing query ends the whole summary with its error, except for the two averages. Since each
 * figure is its own statement, they agree with one another only while no writer gets in between.
 */
#include "db/insights.hpp"

#include <optional>
#include <unordered_map>

#include "base/local_time.hpp"
#include "db/query.hpp"
#include "util.hpp"

namespace kelmora::db::insights {

namespace {

// T is the day as the caller gave it: midnight at its start, so a stamp with a time of day lies a
// fraction of a day before or after it. The thresholds compare that exact difference; the day
// figures are it cut toward zero. A row whose days cannot be counted (a stamp that is no date)
// is left out of the figure.
constexpr std::string_view kLongBlocked =
    "SELECT a.id, a.title, p.name,\n"
    "         CAST(julianday(?1) - julianday(b.created_at) AS INTEGER) as blocked_days,\n"
    "         b.blocker_type, b.description\n"
    "         FROM blockers b\n"
    "         JOIN actions a ON b.action_id = a.id\n"
    "         LEFT JOIN projects p ON a.project_id = p.id\n"
    "         WHERE b.resolved_at IS NULL\n"
    "         AND a.status = 'blocked'\n"
    "         AND julianday(?1) - julianday(b.created_at) >= 7\n"
    "         ORDER BY blocked_days DESC";

constexpr std::string_view kInboxCount =
    "SELECT COUNT(*) FROM actions WHERE status = 'inbox' AND parent_id IS NULL";

// A project's last activity: the later of its latest completion and its latest progress note,
// each falling back to the project's creation date.
constexpr std::string_view kStaleProjects =
    "SELECT p.id, p.name,\n"
    "         CAST(julianday(?1) - julianday(MAX(\n"
    "         COALESCE(\n"
    "         (SELECT MAX(date(a2.completed_at)) FROM actions a2\n"
    "         WHERE a2.project_id = p.id AND a2.status = 'done' AND a2.completed_at IS NOT "
    "NULL),\n"
    "         date(p.created_at)\n"
    "         ),\n"
    "         COALESCE(\n"
    "         (SELECT MAX(date(ap.occurred_at)) FROM action_progress ap\n"
    "         JOIN actions a3 ON ap.action_id = a3.id\n"
    "         WHERE a3.project_id = p.id),\n"
    "         date(p.created_at)\n"
    "         )\n"
    "         )) AS INTEGER) as days_since\n"
    "         FROM projects p\n"
    "         WHERE p.status = 'active'\n"
    "         GROUP BY p.id, p.name\n"
    "         HAVING days_since >= 14\n"
    "         ORDER BY days_since DESC";

// The due date is compared with ?1 as text, so an action due today is not overdue and one due
// yesterday counts 1 day. The IS NOT NULL test on the difference drops texts that sort before
// today but are no dates.
constexpr std::string_view kOverdue =
    "SELECT a.id, a.title, p.name, a.due_date,\n"
    "         CAST(julianday(?1) - julianday(a.due_date) AS INTEGER) as overdue_days\n"
    "         FROM actions a\n"
    "         LEFT JOIN projects p ON a.project_id = p.id\n"
    "         WHERE a.due_date IS NOT NULL\n"
    "         AND a.due_date != ''\n"
    "         AND a.due_date < ?1\n"
    "         AND julianday(?1) - julianday(a.due_date) IS NOT NULL\n"
    "         AND a.status NOT IN ('done', 'dropped')\n"
    "         AND a.parent_id IS NULL\n"
    "         ORDER BY overdue_days DESC";

// The person is a LEFT JOIN, so an action that waits for nobody in particular is still listed,
// with a NULL name. Exactly 7 days of waiting is enough to appear.
constexpr std::string_view kLongWaiting =
    "SELECT a.id, a.title, pe.name,\n"
    "         CAST(julianday(?1) - julianday(a.waiting_since) AS INTEGER) as waiting_days\n"
    "         FROM actions a\n"
    "         LEFT JOIN persons pe ON a.waiting_for_person_id = pe.id\n"
    "         WHERE a.status = 'waiting'\n"
    "         AND a.waiting_since IS NOT NULL\n"
    "         AND a.waiting_since != ''\n"
    "         AND julianday(?1) - julianday(a.waiting_since) >= 7\n"
    "         AND a.parent_id IS NULL\n"
    "         ORDER BY waiting_days DESC";

constexpr std::string_view kActiveProjects =
    "SELECT p.id, p.name, p.color FROM projects p WHERE p.status = 'active' ORDER BY p.sort_order "
    "ASC";

// Each project's figure at once, grouped by project, so that a figure reads the rows of its
// window (or the blocked actions) once rather than every project's actions. ?1 and ?2 are the
// window.
constexpr std::string_view kProjectsCompleted =
    "SELECT project_id, COUNT(*) FROM actions\n"
    "         WHERE status = 'done'\n"
    "         AND date(completed_at) >= ?1 AND date(completed_at) <= ?2\n"
    "         GROUP BY project_id";
// There is no status filter, so actions since completed or dropped count as created too. date()
// strips the time, which keeps stamps from later today inside the window.
constexpr std::string_view kProjectsCreated =
    "SELECT project_id, COUNT(*) FROM actions\n"
    "         WHERE date(created_at) >= ?1 AND date(created_at) <= ?2\n"
    "         GROUP BY project_id";
constexpr std::string_view kProjectsBlocked =
    "SELECT project_id, COUNT(*) FROM actions WHERE status = 'blocked' AND parent_id IS NULL\n"
    "         GROUP BY project_id";
// A note carries no project of its own here; it is counted for the project its action belongs to
// now.
constexpr std::string_view kProjectsProgress =
    "SELECT a.project_id, COUNT(*) FROM action_progress ap\n"
    "         JOIN actions a ON ap.action_id = a.id\n"
    "         WHERE date(ap.occurred_at) >= ?1 AND date(ap.occurred_at) <= ?2\n"
    "         GROUP BY a.project_id";
// The previous window ends before the current one begins.
constexpr std::string_view kProjectsPrevCompleted =
    "SELECT project_id, COUNT(*) FROM actions\n"
    "         WHERE status = 'done'\n"
    "         AND date(completed_at) >= ?1 AND date(completed_at) < ?2\n"
    "         GROUP BY project_id";

// A weekday without completions gives no row at all, so the caller has to fill in the zeros.
constexpr std::string_view kWeekdays =
    "SELECT CAST(strftime('%w', completed_at) AS INTEGER) as dow, COUNT(*) as cnt\n"
    "         FROM actions\n"
    "         WHERE status = 'done'\n"
    "         AND date(completed_at) >= ?1 AND date(completed_at) <= ?2\n"
    "         GROUP BY dow";

constexpr std::string_view kWeekCount =
    "SELECT COUNT(*) FROM actions\n"
    "         WHERE status = 'done'\n"
    "         AND date(completed_at) >= ?1 AND date(completed_at) <= ?2";

// AVG over no rows is NULL, which COALESCE turns into 0. The difference keeps its fraction:
// created at noon and completed at midnight 36 hours later counts 1.5 days.
constexpr std::string_view kAvgLifecycle =
    "SELECT COALESCE(AVG(julianday(completed_at) - julianday(created_at)), 0)\n"
    "         FROM actions\n"
    "         WHERE status = 'done'\n"
    "         AND date(completed_at) >= ?1 AND date(completed_at) <= ?2\n"
    "         AND completed_at IS NOT NULL AND created_at IS NOT NULL";

// The window applies to the day of resolution, so a blocker opened long before it still counts
// with its full duration.
constexpr std::string_view kAvgBlockerResolve =
    "SELECT COALESCE(AVG(julianday(resolved_at) - julianday(created_at)), 0)\n"
    "         FROM blockers\n"
    "         WHERE resolved_at IS NOT NULL\n"
    "         AND date(resolved_at) >= ?1 AND date(resolved_at) <= ?2";

constexpr std::string_view kDoneCount =
    "SELECT COUNT(*) FROM actions WHERE status = 'done' AND date(completed_at) >= ?1 AND "
    "date(completed_at) <= ?2";

// A dropped action is dated by its last change.
constexpr std::string_view kDroppedCount =
    "SELECT COUNT(*) FROM actions WHERE status = 'dropped' AND date(updated_at) >= ?1 AND "
    "date(updated_at) <= ?2";

// Sorting uses the full stamp although only the date is returned, so notes of the same day still
// come latest first.
constexpr std::string_view kRecentProgress =
    "SELECT a.title, p.name, ap.content, date(ap.occurred_at) as occurred_date\n"
    "         FROM action_progress ap\n"
    "         JOIN actions a ON ap.action_id = a.id\n"
    "         LEFT JOIN projects p ON a.project_id = p.id\n"
    "         WHERE date(ap.occurred_at) >= ?1 AND date(ap.occurred_at) <= ?2\n"
    "         ORDER BY ap.occurred_at DESC\n"
    "         LIMIT 50";

// The averages are a nicety: any failure reads as 0 rather than failing the whole summary.
double average_or_zero(sqlite::Connection& c, std::string_view sql, const std::string& from,
                       const std::string& to) {
    // An empty window already yields 0 from the SQL; the fallback below covers a query that fails.
    auto v = sqlite::query_row(c, sql, sqlite::column<double>(0), from, to);
    return v ? *v : 0.0;
}

// The record lists its fields in the column order of kActiveProjects; change both together.
struct ActiveProject {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> color;
};
KELMORA_RECORD(ActiveProject, id, name, color)

// One row of a figure grouped by project; the actions without a project make the NULL group.
struct ProjectCount {
    // Must be optional, because the group of actions without a project arrives with a NULL id.
    std::optional<std::int64_t> projectId;
    std::int32_t count = 0;
};
KELMORA_RECORD(ProjectCount, projectId, count)

// A figure per project id; a project without rows counts 0.
class ProjectCounts {
  public:
    template <class... P>
    static Result<ProjectCounts> read(sqlite::Connection& c, std::string_view sql,
                                      const P&... params) {
        // The NULL group is skipped, as no project could ask for it. GROUP BY returns each id
        // once, so emplace never meets a duplicate.
        ProjectCounts counts;
        for (const auto& row : KELMORA_TRY(rows_of<ProjectCount>(c, sql, params...)))
            if (row.projectId)
                counts.by_project_.emplace(*row.projectId, row.count);
        return counts;
    }

    std::int32_t of(std::int64_t project) const {
        auto it = by_project_.find(project);
        return it != by_project_.end() ? it->second : 0;
    }

  private:
    std::unordered_map<std::int64_t, std::int32_t> by_project_;
};

// Joins five grouped counts to the active projects in memory. With today 2024-03-29, d14 is 03-15
// and d28 is 03-01: the current window is 03-15 to 03-29, the previous one 03-01 to 03-14, and
// 03-15 belongs to the current one alone.
Result<std::vector<ProjectHealth>> project_health(sqlite::Connection& c, const std::string& today,
                                                  const std::string& d14, const std::string& d28) {
    auto projects = KELMORA_TRY(rows_of<ActiveProject>(c, kActiveProjects));
    // Without active projects the five counting queries are not run.
    if (projects.empty())
        return std::vector<ProjectHealth>{};
    auto completed = KELMORA_TRY(ProjectCounts::read(c, kProjectsCompleted, d14, today));
    auto created = KELMORA_TRY(ProjectCounts::read(c, kProjectsCreated, d14, today));
    auto blocked = KELMORA_TRY(ProjectCounts::read(c, kProjectsBlocked));
    auto progress = KELMORA_TRY(ProjectCounts::read(c, kProjectsProgress, d14, today));
    auto prev_completed = KELMORA_TRY(ProjectCounts::read(c, kProjectsPrevCompleted, d28, d14));
    std::vector<ProjectHealth> out;
    out.reserve(projects.size());
    for (auto& project : projects) {
        ProjectHealth& h = out.emplace_back();
        h.completedCount = completed.of(project.id);
        h.createdCount = created.of(project.id);
        h.blockedCount = blocked.of(project.id);
        h.progressCount = progress.of(project.id);
        h.prevCompletedCount = prev_completed.of(project.id);
        h.projectId = project.id;
        h.projectName = std::move(project.name);
        h.projectColor = std::move(project.color);
        // A completion outweighs notes: 1 completed and 0 notes is "active", 0 completed and 3
        // notes is "slowing". Created and blocked counts play no part.
        h.healthStatus = h.completedCount > 0  ? "active"
                         : h.progressCount > 0 ? "slowing"
                                               : "stale";
        // Equal counts are "stable", including 0 against 0, so a stale project can have a stable
        // trend.
        h.trend = h.completedCount > h.prevCompletedCount   ? "up"
                  : h.completedCount < h.prevCompletedCount ? "down"
                                                            : "stable";
    }
    return out;
}

// "MM-DD" of a "YYYY-MM-DD" text: everything from its sixth character on.
std::string_view month_day(const std::string& date) {
    // The size test keeps substr from throwing on a short text. The view points into `date`, which
    // must outlive it.
    return date.size() > 5 ? std::string_view(date).substr(5) : std::string_view();
}

}  // namespace

// Works on a day number, so month and year ends need no special care: "2024-03-01" with -1 gives
// "2024-02-29".
std::string date_offset_text(std::string_view today, std::int32_t days) {
    auto day = parse_calendar_date(today);
    std::int64_t base = day ? *day : *parse_calendar_date(local_date_today());
    return format_calendar_date(base + days);
}

Result<InsightSummary> compute_insight_summary(sqlite::Connection& c, const std::string& today) {
    InsightSummary s;
    auto& risks = s.risks;
    // `today` is bound as given. If SQLite cannot read it as a date, julianday(?1) is NULL and the
    // four risk lists come out empty, while the inbox count does not depend on it.
    risks.longBlockedActions = KELMORA_TRY(rows_of<LongBlockedAction>(c, kLongBlocked, today));
    risks.inboxCount = KELMORA_TRY(count_of(c, kInboxCount));
    risks.staleProjects = KELMORA_TRY(rows_of<StaleProject>(c, kStaleProjects, today));
    risks.overdueActions = KELMORA_TRY(rows_of<OverdueAction>(c, kOverdue, today));
    risks.longWaitingActions = KELMORA_TRY(rows_of<LongWaitingAction>(c, kLongWaiting, today));

    const std::string d14 = date_offset_text(today, -14);
    const std::string d28 = date_offset_text(today, -28);
    s.projectHealth = KELMORA_TRY(project_health(c, today, d14, d28));

    auto& eff = s.efficiency;
    // Both ends are included in the queries below, so this window spans 31 dates and three
    // weekdays occur five times in it, the others four.
    const std::string d30 = date_offset_text(today, -30);
    // Seven zeros first: weekdays missing from the result keep 0, and the loop below assigns by
    // index.
    eff.weekdayDistribution.assign(7, 0);
    auto weekdays = KELMORA_TRY(sqlite::query_map(
        c, kWeekdays,
        [](const sqlite::Row& r) -> sqlite::Result<std::pair<std::int32_t, std::int32_t>> {
            auto dow = KELMORA_TRY(r.get<std::int32_t>(0));
            auto count = KELMORA_TRY(r.get<std::int32_t>(1));
            return std::pair{dow, count};
        },
        d30, today));
    // (dow + 6) % 7 sends Monday 1 to 0, Saturday 6 to 5 and Sunday 0 to 6. The range test keeps
    // the index within the seven slots.
    for (auto [dow, count] : weekdays) {
        // Sunday is 0 in the stored weekday; the list starts on Monday.
        if (dow >= 0 && dow <= 6)
            eff.weekdayDistribution[static_cast<std::size_t>((dow + 6) % 7)] = count;
    }

    // Four adjoining weeks of seven dates, the last ending today. For 2024-03-28, k = 4 gives
    // offsets -27 and -21, labelled "03-01-03-07", and k = 1 gives -6 and 0, 03-22 to 03-28.
    for (std::int32_t k = 4; k >= 1; --k) {
        std::string start = date_offset_text(today, 1 - 7 * k);
        std::string end = date_offset_text(today, 7 - 7 * k);
        auto count = KELMORA_TRY(count_of(c, kWeekCount, start, end));
        eff.weeklyThroughput.push_back({cat(month_day(start), "-", month_day(end)), count});
    }

    eff.avgLifecycleDays = average_or_zero(c, kAvgLifecycle, d30, today);
    eff.avgBlockerResolveDays = average_or_zero(c, kAvgBlockerResolve, d30, today);
    // Same filter and window as the weekday query, so this equals the sum of the seven weekday
    // counts.
    eff.doneCount = KELMORA_TRY(count_of(c, kDoneCount, d30, today));
    eff.droppedCount = KELMORA_TRY(count_of(c, kDroppedCount, d30, today));

    s.recentProgress = KELMORA_TRY(rows_of<RecentProgressEntry>(c, kRecentProgress, d14, today));
    return s;
}

}  // namespace kelmora::db::insights
