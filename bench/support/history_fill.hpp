#pragma once
// Two histories for the statistics, each with 30 projects (20 active) in 5 collections, 20
// people, 0.3 blockers and 2 progress notes per action, and a fifth of the actions subtasks:
// - history_fill: a year at any size: every size crammed into the 366 days of 2024, its stamps
//   scattered over the year without regard to the order of the rows, and the statuses through all
//   seven at every age, so that the open work (blocked, waiting, overdue) grows with the size;
// - years_fill: years of use, 5,000 actions a year, ending on 2024-12-31: the rows in the order
//   they were made, each ten in a row in one project, the last year's 5,000 actions with the
//   same mix of statuses and everything older done or dropped, its blockers resolved.
#include <string>

#include "util.hpp"

namespace kelmora::bench {

// The numbers 1 to n as the table n(i), ahead of a statement that reads it.
inline std::string counter(int n) {
    return cat("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ", n,
               ") ");
}

inline std::string history_fill(int actions) {
    int parents = actions * 4 / 5;
    return cat(
        "BEGIN;", counter(5), "INSERT INTO project_collections (name) SELECT 'c' || i FROM n;",
        counter(30),
        "INSERT INTO projects (name, status, sort_order, created_at, collection_id) "
        "SELECT 'project ' || i, CASE WHEN i <= 20 THEN 'active' ELSE 'archived' END, i, "
        "'2024-01-01 00:00:00', 1 + i % 5 FROM n;",
        counter(20), "INSERT INTO persons (name) SELECT 'person ' || i FROM n;", counter(actions),
        "INSERT INTO actions (id, title, project_id, parent_id, status, due_date, created_at, "
        "completed_at, waiting_for_person_id, waiting_since, updated_at) "
        "SELECT i, 'action ' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE 2 + i % 30 END, "
        "CASE WHEN i > ",
        parents, " THEN i - ", parents,
        " END, "
        "CASE i % 10 WHEN 0 THEN 'inbox' WHEN 1 THEN 'ready' WHEN 2 THEN 'doing' WHEN 3 THEN "
        "'blocked' WHEN 4 THEN 'waiting' WHEN 9 THEN 'dropped' ELSE 'done' END, "
        "CASE WHEN i % 3 = 0 THEN date('2024-01-01', '+' || (i * 7 % 400) || ' days') END, "
        "datetime('2024-01-01', '+' || (i * 13 % 366) || ' days', '+' || (i % 86400) || ' "
        "seconds'), "
        "CASE WHEN i % 10 BETWEEN 5 AND 8 THEN datetime('2024-01-01', '+' || (i * 13 % 366 + i "
        "% 20) || ' days', '+' || (i % 3600) || ' seconds') END, "
        "CASE WHEN i % 10 = 4 THEN 1 + i % 20 END, "
        "CASE WHEN i % 10 = 4 THEN datetime('2024-01-01', '+' || (i * 17 % 366) || ' days') END, "
        "datetime('2024-01-01', '+' || (i * 11 % 366) || ' days') FROM n;",
        counter(actions * 3 / 10),
        "INSERT INTO blockers (action_id, blocker_type, description, blocking_action_id, "
        "created_at, resolved_at) "
        "SELECT 10 * (i % ",
        actions / 10,
        ") + 3, CASE i % 2 WHEN 0 THEN 'external' ELSE 'action' END, "
        "'blocker ' || i, CASE WHEN i % 2 = 1 THEN i END, "
        "datetime('2024-01-01', '+' || (i * 19 % 366) || ' days'), "
        "CASE WHEN i % 3 = 0 THEN datetime('2024-01-01', '+' || (i * 19 % 366 + 5) || ' days') "
        "END FROM n;",
        counter(actions * 2),
        "INSERT INTO action_progress (action_id, content, occurred_at) "
        "SELECT 1 + i % ",
        actions,
        ", 'progress note ' || i, date('2024-01-01', '+' || (i * 23 % 366) || ' days') FROM n;"
        "COMMIT;");
}

inline std::string years_fill(int actions) {
    const int days = 366 * actions / 5000;
    // The moment action x was made, as a Julian day: evenly from `days` before the end.
    auto made = [&](const char* x) {
        return cat("(julianday('2024-12-31') - ", days, " + (", x, " - 1) * ", days, " / ", actions,
                   ".0)");
    };
    // The last 5,000 actions are the year that is still open.
    const int first_open = actions > 5000 ? actions - 5000 + 1 : 1;
    return cat(
        "BEGIN;", counter(5), "INSERT INTO project_collections (name) SELECT 'c' || i FROM n;",
        counter(30),
        "INSERT INTO projects (name, status, sort_order, created_at, collection_id) "
        "SELECT 'project ' || i, CASE WHEN i <= 20 THEN 'active' ELSE 'archived' END, i, "
        "datetime(",
        made("1"), "), 1 + i % 5 FROM n;", counter(20),
        "INSERT INTO persons (name) SELECT 'person ' || i FROM n;", counter(actions),
        "INSERT INTO actions (id, title, project_id, parent_id, status, due_date, created_at, "
        "completed_at, waiting_for_person_id, waiting_since, updated_at) "
        "SELECT i, 'action ' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE 1 + i / 10 % 30 END, "
        "CASE WHEN i % 5 = 0 THEN i - 1 END, s, "
        "CASE WHEN i % 3 = 0 THEN date(",
        made("i"), " + i * 7 % 60) END, ", "datetime(", made("i"), "), ",
        "CASE WHEN s = 'done' THEN datetime(", made("i"), " + i % 20 + (i % 3600) / 86400.0) END, ",
        "CASE WHEN s = 'waiting' THEN 1 + i % 20 END, ", "CASE WHEN s = 'waiting' THEN datetime(",
        made("i"), " + 1) END, ", "datetime(", made("i"),
        " + i % 11) FROM (SELECT i, CASE WHEN i < ", first_open,
        " THEN CASE i % 10 WHEN 9 THEN 'dropped' ELSE 'done' END ELSE CASE i % 10 WHEN 0 THEN "
        "'inbox' WHEN 1 THEN 'ready' WHEN 2 THEN 'doing' WHEN 3 THEN 'blocked' WHEN 4 THEN "
        "'waiting' WHEN 9 THEN 'dropped' ELSE 'done' END END AS s FROM n);",
        // Three blockers on each action whose number ends in 3; those of the open year's
        // blocked actions stay open but the first.
        counter(actions / 10 * 3),
        "INSERT INTO blockers (action_id, blocker_type, description, blocking_action_id, "
        "created_at, resolved_at) "
        "SELECT a, CASE j % 2 WHEN 0 THEN 'external' ELSE 'action' END, 'blocker ' || i, "
        "CASE WHEN j % 2 = 1 THEN a - 1 END, datetime(",
        made("a"),
        " + j), "
        "CASE WHEN a < ",
        first_open, " OR j = 0 THEN datetime(", made("a"),
        " + j + 5) END "
        "FROM (SELECT i, 10 * ((i - 1) / 3) + 3 AS a, (i - 1) % 3 AS j FROM n);",
        counter(actions * 2),
        "INSERT INTO action_progress (action_id, content, occurred_at) "
        "SELECT (i + 1) / 2, 'progress note ' || i, date(",
        made("((i + 1) / 2)"),
        " + i % 2) "
        "FROM n;"
        "COMMIT;");
}

}  // namespace kelmora::bench
