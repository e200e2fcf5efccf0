/*
 * Gives SQL that fills an actions table with numbered top-level actions and two subtasks under
 * each, at a fixed size or at one the caller picks, for a table that does not yet hold the ids
 * from 1 up.
 */
#pragma once
// The list the benchmarks read: 10,000 top-level actions with two subtasks each, and one
// reminder on action 5000.
#include <string>

namespace kelmora::bench {

inline constexpr const char* kFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
    "INSERT INTO actions (id, title, notes, status, sort_order, due_date) "
    "SELECT i, 'action ' || i, 'some notes for action ' || i, 'ready', i % 50, '2024-05-01' FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
    "INSERT INTO actions (title, status, parent_id) SELECT 'subtask ' || i, 'inbox', (i + 1) / 2 "
    "FROM n;"
    "INSERT INTO reminders (action_id, remind_at) VALUES (5000, '2030-01-01 09:00:00');";

// The same shape at `actions` top-level actions.
inline std::string list_fill(int actions) {
    auto n = std::to_string(actions);
    // Subtask i goes under action (i + 1) / 2 in whole numbers: 1 and 2 under action 1, 3 and 4
    // under action 2.
    auto subtasks = std::to_string(2 * actions);
    // Unlike kFill this adds no reminder. The recursion emits 1 before it tests the limit, so a
    // count of 0 still gives one action with one subtask.
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
           ") INSERT INTO actions (id, title, notes, status, sort_order, due_date) SELECT i, "
           "'action ' || i, 'some notes for action ' || i, 'ready', i % 50, '2024-05-01' FROM n;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           subtasks +
           ") INSERT INTO actions (title, status, parent_id) SELECT 'subtask ' || i, 'inbox', "
           "(i + 1) / 2 FROM n;";
}

}  // namespace kelmora::bench
