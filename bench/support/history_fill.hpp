#pragma once
// A year of use at any size: 30 projects (20 active) in 5 collections, 20 people, `actions`
// actions (a fifth of them subtasks) with stamps over the 366 days of 2024 and statuses through
// all seven, 0.3 blockers and 2 progress notes per action.
#include <string>

#include "util.hpp"

namespace kelmora::bench {

inline std::string history_fill(int actions) {
    auto counter = [](int n) {
        return cat("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ", n,
                   ") ");
    };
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

}  // namespace kelmora::bench
