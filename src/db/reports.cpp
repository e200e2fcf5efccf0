/*
 * Reads the facts of a report period through a fixed set of queries. collect_report_data runs them
 * one after another and stops at the first error, so a caller gets either the complete record or
 * none. Completed and created actions, progress and new or resolved blockers are bounded by both
 * dates, whereas active blockers, waiting actions and the status counts start from the present
 * state of the tables. No transaction is opened here, so the lists and counts agree only while the
 * caller keeps other writers out.
 */
#include "db/reports.hpp"

#include <string_view>

#include "db/query.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::reports {

namespace {

// ?1 is the start date and ?2 the end date of the period; date() drops the time of day, so the
// end date counts as a whole day.
constexpr std::string_view kCompleted =
    "SELECT a.title, p.name, a.completed_at\n"
    "         FROM actions a\n"
    "         LEFT JOIN projects p ON a.project_id = p.id\n"
    "         WHERE a.status = 'done'\n"
    "           AND date(a.completed_at) >= ?1\n"
    "           AND date(a.completed_at) <= ?2\n"
    "         ORDER BY a.completed_at DESC";

// There is no status filter, so actions finished or dropped since then still count as created. The
// left join keeps actions without a project, with a null name. A stamp of 2024-03-31 23:10:00 is
// cut to 2024-03-31 and so falls inside a period ending that day; uncut, the longer text would
// sort after the end date.
constexpr std::string_view kCreated =
    "SELECT a.title, p.name, a.created_at\n"
    "         FROM actions a\n"
    "         LEFT JOIN projects p ON a.project_id = p.id\n"
    "         WHERE date(a.created_at) >= ?1\n"
    "           AND date(a.created_at) <= ?2\n"
    "         ORDER BY a.created_at DESC";

// The period is matched against occurred_at, the date of the progress itself, and not against the
// time the row was created.
constexpr std::string_view kProgress =
    "SELECT ap.content, a.title, p.name, ap.occurred_at\n"
    "         FROM action_progress ap\n"
    "         JOIN actions a ON ap.action_id = a.id\n"
    "         LEFT JOIN projects p ON a.project_id = p.id\n"
    "         WHERE date(ap.occurred_at) >= ?1\n"
    "           AND date(ap.occurred_at) <= ?2\n"
    "         ORDER BY ap.occurred_at DESC";

// The columns must stay in the same order as in kResolvedBlockers, because both fill
// ReportBlockerItem. A blocker created and resolved within the period appears in both lists.
constexpr std::string_view kNewBlockers =
    "SELECT b.description, a.title, b.blocker_type, b.created_at, b.resolved_at\n"
    "         FROM blockers b\n"
    "         JOIN actions a ON b.action_id = a.id\n"
    "         WHERE date(b.created_at) >= ?1\n"
    "           AND date(b.created_at) <= ?2\n"
    "         ORDER BY b.created_at DESC";

// A blocker created before the period but resolved within it appears here and not among the new
// ones.
constexpr std::string_view kResolvedBlockers =
    "SELECT b.description, a.title, b.blocker_type, b.created_at, b.resolved_at\n"
    "         FROM blockers b\n"
    "         JOIN actions a ON b.action_id = a.id\n"
    "         WHERE b.resolved_at IS NOT NULL\n"
    "           AND date(b.resolved_at) >= ?1\n"
    "           AND date(b.resolved_at) <= ?2\n"
    "         ORDER BY b.resolved_at DESC";

// ?1 is the end date. The snapshot is of now; only blocked_days looks at the period. A blocker
// whose days cannot be counted (a stamp that is no date) is left out.
constexpr std::string_view kActiveBlockers =
    "SELECT b.description, b.blocker_type, a.title, p.name,\n"
    "                CAST(julianday(?1) - julianday(b.created_at) AS INTEGER) AS blocked_days,\n"
    "                b.expected_resolve_date,\n"
    "                ba.title AS blocking_action_title,\n"
    "                b.created_at\n"
    "         FROM blockers b\n"
    "         JOIN actions a ON b.action_id = a.id\n"
    "         LEFT JOIN projects p ON a.project_id = p.id\n"
    "         LEFT JOIN actions ba ON b.blocking_action_id = ba.id\n"
    "         WHERE b.resolved_at IS NULL\n"
    "           AND a.status = 'blocked'\n"
    "           AND julianday(?1) - julianday(b.created_at) IS NOT NULL\n"
    "         ORDER BY blocked_days DESC";

// A wait with no start date cannot be placed in time and is kept; SQLite sorts NULL first in
// ascending order, so these lead the list. A wait that began after the end date is left out.
constexpr std::string_view kWaiting =
    "SELECT a.title, pe.name, a.waiting_since\n"
    "         FROM actions a\n"
    "         LEFT JOIN persons pe ON a.waiting_for_person_id = pe.id\n"
    "         WHERE a.status = 'waiting'\n"
    "           AND (a.waiting_since IS NULL OR date(a.waiting_since) <= ?1)\n"
    "         ORDER BY a.waiting_since ASC";

// Same conditions as kCompleted, so the count equals the length of that list; change the two
// together.
constexpr std::string_view kCompletedCount =
    "SELECT COUNT(*) FROM actions\n"
    "         WHERE status = 'done'\n"
    "           AND date(completed_at) >= ?1\n"
    "           AND date(completed_at) <= ?2";

// Has to keep the conditions of kCreated, for the same reason.
constexpr std::string_view kCreatedCount =
    "SELECT COUNT(*) FROM actions\n"
    "         WHERE date(created_at) >= ?1\n"
    "           AND date(created_at) <= ?2";

// The current counts of top-level actions, in the order of ReportStatusCounts.
constexpr std::string_view kStatusCounts[] = {
    "SELECT COUNT(*) FROM actions WHERE status = 'inbox' AND parent_id IS NULL",
    "SELECT COUNT(*) FROM actions WHERE status = 'ready' AND parent_id IS NULL",
    "SELECT COUNT(*) FROM actions WHERE status = 'doing' AND parent_id IS NULL",
    "SELECT COUNT(*) FROM actions WHERE status = 'blocked' AND parent_id IS NULL",
    "SELECT COUNT(*) FROM actions WHERE status = 'waiting' AND parent_id IS NULL",
};

}  // namespace

Result<std::vector<WaitingItem>> query_waiting_items(sqlite::Connection& c,
                                                     const std::string& end_date) {
    return rows_of<WaitingItem>(c, kWaiting, end_date);
}

Result<ReportStatusCounts> query_status_counts(sqlite::Connection& c, const std::string& start_date,
                                               const std::string& end_date) {
    ReportStatusCounts counts;
    counts.completed_count = KELMORA_TRY(count_of(c, kCompletedCount, start_date, end_date));
    counts.created_count = KELMORA_TRY(count_of(c, kCreatedCount, start_date, end_date));
    // Pairs each target with the query at the same index of kStatusCounts. The loop is bounded by
    // the queries, so a sixth query needs a sixth pointer here, or the loop would read past the
    // end. Actions that are done or dropped have no entry.
    std::int32_t* current[] = {&counts.inbox, &counts.ready, &counts.doing, &counts.blocked,
                               &counts.waiting};
    for (std::size_t i = 0; i < std::size(kStatusCounts); ++i)
        *current[i] = KELMORA_TRY(count_of(c, kStatusCounts[i]));
    return counts;
}

Result<ReportData> collect_report_data(sqlite::Connection& c, const std::string& report_type,
                                       const std::string& start_date, const std::string& end_date) {
    ReportData data;
    data.completed = KELMORA_TRY(rows_of<ReportActionItem>(c, kCompleted, start_date, end_date));
    data.created = KELMORA_TRY(rows_of<ReportActionItem>(c, kCreated, start_date, end_date));
    data.progress = KELMORA_TRY(rows_of<ReportProgressItem>(c, kProgress, start_date, end_date));
    data.new_blockers =
        KELMORA_TRY(rows_of<ReportBlockerItem>(c, kNewBlockers, start_date, end_date));
    data.resolved_blockers =
        KELMORA_TRY(rows_of<ReportBlockerItem>(c, kResolvedBlockers, start_date, end_date));
    // Takes only the end date, which julianday reads as midnight. With an end date of 2024-03-10,
    // a blocker created on 2024-03-07 at 12:00 is 2.5 days old and the cast truncates that to 2;
    // one created after the end date can give a negative number.
    data.active_blockers = KELMORA_TRY(rows_of<ActiveBlockerItem>(c, kActiveBlockers, end_date));
    data.waiting = KELMORA_TRY(query_waiting_items(c, end_date));
    data.counts = KELMORA_TRY(query_status_counts(c, start_date, end_date));
    // The type is only carried into the result; it selects none of the queries.
    data.report_type = report_type;
    data.start_date = start_date;
    data.end_date = end_date;
    return data;
}

}  // namespace kelmora::db::reports
