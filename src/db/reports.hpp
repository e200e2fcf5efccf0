#pragma once
// Reports: the facts of one report period, read for the report message, and the stored report
// texts (one per kind and period) of the ai_reports table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::reports {

// ---- Period data ----------------------------------------------------------------------------

struct ReportActionItem {
    std::string title;
    std::optional<std::string> project_name;
    std::string timestamp;  // completed_at in `completed`, created_at in `created`
};
KELMORA_RECORD(ReportActionItem, title, project_name, timestamp)

struct ReportProgressItem {
    std::string content;
    std::string action_title;
    std::optional<std::string> project_name;
    std::string occurred_at;
};
KELMORA_RECORD(ReportProgressItem, content, action_title, project_name, occurred_at)

struct ReportBlockerItem {
    std::string description;
    std::string action_title;
    std::string blocker_type;
    std::optional<std::string> created_at;
    std::optional<std::string> resolved_at;  // absent while unresolved
};
KELMORA_RECORD(ReportBlockerItem, description, action_title, blocker_type, created_at, resolved_at)

struct ActiveBlockerItem {
    std::string description;
    std::string blocker_type;
    std::string action_title;
    std::optional<std::string> project_name;
    std::int32_t blocked_days = 0;  // from the blocker's creation to the start of the end date
    std::optional<std::string> expected_resolve_date;
    std::optional<std::string> blocking_action_title;
    std::string created_at;
};
KELMORA_RECORD(ActiveBlockerItem, description, blocker_type, action_title, project_name,
               blocked_days, expected_resolve_date, blocking_action_title, created_at)

struct WaitingItem {
    std::string title;
    std::optional<std::string> person_name;
    std::optional<std::string> waiting_since;
};
KELMORA_RECORD(WaitingItem, title, person_name, waiting_since)

// The first two count the period (subtasks included), the others top-level actions by their
// status now.
struct ReportStatusCounts {
    std::int32_t completed_count = 0;
    std::int32_t created_count = 0;
    std::int32_t inbox = 0;
    std::int32_t ready = 0;
    std::int32_t doing = 0;
    std::int32_t blocked = 0;
    std::int32_t waiting = 0;
};
KELMORA_RECORD(ReportStatusCounts, completed_count, created_count, inbox, ready, doing, blocked,
               waiting)

struct ReportData {
    std::string report_type;
    std::string start_date;
    std::string end_date;
    std::vector<ReportActionItem> completed;           // latest completion first
    std::vector<ReportActionItem> created;             // newest first
    std::vector<ReportProgressItem> progress;          // latest date first
    std::vector<ReportBlockerItem> new_blockers;       // newest first
    std::vector<ReportBlockerItem> resolved_blockers;  // latest resolution first
    std::vector<ActiveBlockerItem> active_blockers;    // snapshot, longest blocked first
    std::vector<WaitingItem> waiting;                  // no start first, then the oldest wait
    ReportStatusCounts counts;
};
KELMORA_RECORD(ReportData, report_type, start_date, end_date, completed, created, progress,
               new_blockers, resolved_blockers, active_blockers, waiting, counts)

// Reads everything a report of the period shows. Dates are compared as text with the date part
// of the stored UTC stamps; nothing is validated. The caller holds the database lock.
Result<ReportData> collect_report_data(sqlite::Connection& c, const std::string& report_type,
                                       const std::string& start_date, const std::string& end_date);
Result<std::vector<WaitingItem>> query_waiting_items(sqlite::Connection& c,
                                                     const std::string& end_date);
Result<ReportStatusCounts> query_status_counts(sqlite::Connection& c, const std::string& start_date,
                                               const std::string& end_date);

// ---- Stored reports -------------------------------------------------------------------------

struct AiReport {
    std::string id;  // a random UUID, kept across saves of the same kind and period
    std::string reportType;
    std::string startDate;
    std::string endDate;
    std::string content;    // empty in listings
    std::string createdAt;  // UTC time of the last save, "%Y-%m-%dT%H:%M:%SZ"
};
KELMORA_RECORD(AiReport, id, reportType, startDate, endDate, content, createdAt)

struct SaveReportInput {
    std::string reportType;
    std::string startDate;
    std::string endDate;
    std::string content;
};
KELMORA_RECORD(SaveReportInput, reportType, startDate, endDate, content)

struct GetReportInput {
    std::string reportType;
    std::string startDate;
    std::string endDate;
};
KELMORA_RECORD(GetReportInput, reportType, startDate, endDate)

struct ListReportsInput {
    std::string reportType;
    std::optional<std::int32_t> limit;
};
KELMORA_RECORD(ListReportsInput, reportType, limit)

Result<std::optional<AiReport>> get_report(sqlite::Connection& c, const std::string& report_type,
                                           const std::string& start_date,
                                           const std::string& end_date);
// Inserts, or replaces the content and time of the row of the same kind and period.
Result<AiReport> save_report(sqlite::Connection& c, const SaveReportInput& input);
// Newest period first, at most `limit` (a negative limit means all), content left empty.
Result<std::vector<AiReport>> list_reports(sqlite::Connection& c, const std::string& report_type,
                                           std::int32_t limit);

}  // namespace kelmora::db::reports
