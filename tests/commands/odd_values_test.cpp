// A database written by another program, restored from an old backup or edited by hand: one odd
// value per row, each of another type or range than the program writes. Every read command
// answers, the odd row among the others, and no read changes the file.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/serialize.hpp>

#include "db/reports.hpp"
#include "support/calls.hpp"
#include "support/database_dump.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

namespace json = boost::json;
using testing::Backend;

// Each statement makes one row with one odd value; ?1 is the id of a plain action the rows of
// other tables hang off, ?2 of a plain project.
const char* const kOddRows[] = {
    "INSERT INTO actions (title, time_estimate) VALUES ('estimate as text', 'an hour')",
    "INSERT INTO actions (title, time_estimate) VALUES ('estimate too large', 1099511627776)",
    "INSERT INTO actions (title, sort_order) VALUES ('order too large', 1099511627776)",
    "INSERT INTO actions (title, sort_order) VALUES ('order too small', -1099511627776)",
    "INSERT INTO actions (title, sort_order) VALUES ('order as a real', 2.5)",
    "INSERT INTO actions (title) VALUES (x'426c6f62207469746c65')",
    "INSERT INTO actions (title) VALUES (CAST(x'696e76616c6964ff' AS TEXT))",
    "INSERT INTO actions (title) VALUES (printf('%.500000c', 'x'))",
    "INSERT INTO actions (title, status, due_date) VALUES ('due with a space', 'ready', ' "
    "2024-03-01')",
    "INSERT INTO actions (title, status, due_date) VALUES ('due a month', 'ready', '2024-02')",
    "INSERT INTO actions (title, status, due_date) VALUES ('due a number', 'ready', 20240301)",
    "INSERT INTO actions (title, status) VALUES ('unknown status', 'someday')",
    "INSERT INTO actions (title, energy_level, focus_slot, focus_date) VALUES ('odd slot', 3, "
    "'mit9', 20240301)",
    "INSERT INTO actions (title, status, waiting_since, waiting_for_person_id) VALUES ('waiting "
    "since when', 'waiting', 'long ago', 4242)",
    "INSERT INTO actions (title, project_id) VALUES ('project as text', 'P')",
    "INSERT INTO actions (title, created_at, updated_at) VALUES ('stamps', 'yesterday', x'00')",
    "INSERT INTO actions (title, parent_id, status, completed_at) VALUES ('done subtask', ?1, "
    "'done', 'then')",
    "INSERT INTO projects (name, sort_order) VALUES ('project order too large', 1099511627776)",
    "INSERT INTO projects (name, project_type, status, is_archived) VALUES ('odd project', "
    "'weird', 'paused', 'no')",
    "INSERT INTO projects (name, collection_id, deadline) VALUES ('odd deadline', 'c', 7)",
    "INSERT INTO project_collections (name, sort_order) VALUES ('collection order', 1.5)",
    "INSERT INTO persons (name, is_archived) VALUES ('archived as text', 'yes')",
    "INSERT INTO action_progress (action_id, content, occurred_at) VALUES (?1, 'no time', NULL)",
    "INSERT INTO action_progress (action_id, content, occurred_at) VALUES (?1, 'odd time', 'soon')",
    "INSERT INTO action_progress (action_id, content, occurred_at) VALUES (?1, x'6279746573', "
    "12)",
    "INSERT INTO blockers (action_id, blocker_type, description, created_at) VALUES (?1, "
    "'weather', 'no date', 'last week')",
    "INSERT INTO blockers (action_id, blocker_type, description, created_at, resolved_at) VALUES "
    "(?1, 'time', 'resolved oddly', 5, 'soon')",
    "INSERT INTO reminders (action_id, remind_at, is_active) VALUES (?1, 'soon', 'yes')",
    "INSERT INTO reminders (action_id, remind_at, repeat_rule, last_triggered_at) VALUES (?1, "
    "'2099-01-01 09:00:00', '{not json', 3)",
    "INSERT INTO reminder_logs (reminder_id, action_id, action_title, project_id, triggered_at) "
    "VALUES ('r', ?1, x'41', 'p', 'now')",
    "INSERT INTO action_references (action_id, ref_type, path, title) VALUES (?1, 'ftp', 7, x'54')",
    "INSERT INTO action_notes_images (action_id, file_name, original_name) VALUES (?1, 5, x'4f')",
    "INSERT INTO ai_reports (id, report_type, start_date, end_date, content, created_at) VALUES "
    "(7, 'weekly', '2024-05-06', '2024-05-12', x'436f6e74656e74', 2.5)",
};

// The plain rows go in first under the normal constraints, then the odd ones with the constraints
// off. A dump is taken once they are in, the reads are listed from the ids found in the tables,
// and each is run and, where a number is given, its rows are counted. A second dump must equal the
// first. Exact values are checked last.
TEST(OddValues, EveryReadAnswersAndChangesNothing) {
    Backend b;
    auto plain = testing::add_action(b, "plain");
    auto project = testing::add_project(b, "plain project");
    // The plain action gets the status blocked, so the list filtered by ready holds just the three
    // rows with an odd due date.
    testing::run_sql(b, "UPDATE actions SET status = 'blocked', project_id = ?2 WHERE id = ?1",
                     plain, project);
    auto progress = testing::insert_row(
        b, "INSERT INTO action_progress (action_id, content) VALUES (?1, 'plain')", plain);
    testing::run_sql(b,
                     "INSERT INTO progress_images (progress_id, file_name, created_at) VALUES "
                     "(?1, 'f.png', 7)",
                     progress);
    testing::run_sql(b, "PRAGMA ignore_check_constraints = ON; PRAGMA foreign_keys = OFF");
    for (const char* row : kOddRows) {
        std::string sql = row;
        // The higher placeholder is looked for first, since a statement with ?2 takes both ids
        // even when it also has ?1. The number of values has to fit the statement: SQLite refuses
        // to bind an index the statement does not have.
        if (sql.find("?2") != std::string::npos)
            testing::run_sql(b, sql, plain, project);
        else if (sql.find("?1") != std::string::npos)
            testing::run_sql(b, sql, plain);
        else
            testing::run_sql(b, sql);
    }
    // Turning the checks on again does not test rows already stored, so the odd ones stay while
    // the reads run under the normal settings.
    testing::run_sql(b, "PRAGMA ignore_check_constraints = OFF; PRAGMA foreign_keys = ON");
    // Answers the ids of all rows of the table, the plain ones too, or an empty list if the query
    // fails. The table name is joined into the text because SQLite cannot bind a name as a
    // parameter.
    auto odd_ids = [&](const char* table) {
        auto rows = with_connection(b.state(), [&](sqlite::Connection& c) {
            return sqlite::query_map(c, cat("SELECT id FROM ", table, " ORDER BY id"),
                                     sqlite::column<std::int64_t>(0));
        });
        return rows.value_or(std::vector<std::int64_t>{});
    };
    // Taken after the last insert, so a difference at the end can come from the reads alone.
    const auto before = testing::database_dump(b);

    struct Read {
        std::string command;
        json::value args;
        // The rows the answer must list (its array, or the array at `key`); -1: not counted.
        std::int64_t rows = -1;
        // Names the member that holds the array, as "logs" does for the paged reminder logs; null
        // means the answer is the array itself.
        const char* key = nullptr;
    };
    // The one subtask is taken off, since list_actions is expected to leave it out: with the plain
    // action and 17 odd ones in an otherwise empty table, 18 - 1 = 17.
    const auto top_level = static_cast<std::int64_t>(odd_ids("actions").size()) - 1;
    // The counts follow from the rows inserted above. For example, list_progress answers 4, the
    // plain entry and three odd ones, and list_projects 5, the plain project, Inbox and three odd
    // ones. An odd row that is silently dropped makes the count too small.
    std::vector<Read> reads = {
        {"list_actions", json::object{}, top_level},
        {"list_actions", {{"filter", {{"status", "ready"}}}}, 3},
        {"list_all_subtasks", json::object{}, 1},
        {"list_subtasks", {{"parentId", plain}}, 1},
        {"count_subtasks", {{"parentId", plain}}},
        {"get_action_notes_images", {{"actionId", plain}}, 1},
        {"list_projects", {{"includeArchived", true}}, 5},  // with the seeded Inbox project
        {"list_projects", json::object{}},
        {"list_collections", json::object{}, 1},
        {"list_reminders", {{"actionId", plain}}, 2},
        {"list_reminder_logs", {{"page", 0}, {"pageSize", 10}}, 1, "logs"},
        {"list_reminder_logs", {{"page", 0}, {"pageSize", 10}, {"projectId", project}}},
        {"list_reminder_logs_by_action", {{"actionId", plain}, {"page", 0}, {"pageSize", 10}}, 1,
         "logs"},
        {"list_persons", {{"includeArchived", true}}, 1},
        {"list_persons", json::object{}, 1},
        {"list_blockers_for_action", {{"actionId", plain}}, 2},
        {"list_references", {{"actionId", plain}}, 1},
        {"list_progress", {{"actionId", plain}}, 4},
        {"get_latest_progress", {{"actionId", plain}}},
        {"get_latest_progress_batch", {{"actionIds", json::array{plain}}}},
        {"list_subtask_progress", {{"parentId", plain}}},
        {"list_ai_reports", {{"input", {{"reportType", "weekly"}}}}, 1},
        {"get_ai_report",
         {{"input",
           {{"reportType", "weekly"}, {"startDate", "2024-05-06"}, {"endDate", "2024-05-12"}}}}},
        {"compute_insights", json::object{}},
    };
    for (auto id : odd_ids("actions")) reads.push_back({"get_action", {{"id", id}}});
    for (auto id : odd_ids("project_collections")) {
        reads.push_back({"get_collection", {{"id", id}}});
        reads.push_back({"get_collection_stats", {{"collectionId", id}}});
    }
    for (auto id : odd_ids("action_progress")) reads.push_back({"get_progress", {{"id", id}}});
    for (auto id : odd_ids("action_references")) reads.push_back({"get_reference", {{"id", id}}});

    for (const auto& read : reads) {
        SCOPED_TRACE(read.command + " " + json::serialize(read.args));
        auto r = b.call_value(read.command, read.args);
        // ASSERT ends the whole test at the first refused read, before its answer is taken apart.
        ASSERT_TRUE(r.ok) << r;
        if (read.rows >= 0) {
            auto v = r.value();
            const auto& list = read.key ? v.at(read.key) : v;
            EXPECT_EQ(static_cast<std::int64_t>(list.as_array().size()), read.rows);
        }
    }
    // The data the AI reports are written from, for each kind.
    for (const char* kind : {"daily", "weekly", "monthly"}) {
        auto data = with_connection(b.state(), [&](sqlite::Connection& c) {
            return db::reports::collect_report_data(c, kind, "2024-01-01", "2024-12-31");
        });
        // EXPECT lets the other kinds run after a failure. The error text is evaluated just when
        // the check fails, which is when there is an error to read.
        EXPECT_TRUE(data) << kind << ": " << data.error().text();
    }
    // Catches a read that normalises a value it finds odd and stores the result.
    EXPECT_EQ(testing::database_dump(b), before);

    // The values as read: a number in a text is the number, an odd text the field's empty value,
    // a number out of range clamped.
    auto actions = b.call("list_actions", "{}").value().as_array();
    // Copies the first action with that title. An unknown title is reported and gives an empty
    // object, so the at() that follows throws and ends the test. The comparison needs a string in
    // each title it passes, the blob and the invalid text included.
    auto by_title = [&](std::string_view title) {
        for (const auto& a : actions)
            if (a.at("title").as_string() == title)
                return a.as_object();
        ADD_FAILURE() << "no action " << title;
        return json::object();
    };
    EXPECT_TRUE(by_title("estimate as text").at("time_estimate").is_null());
    // 1099511627776 is 2 to the power of 40; it comes back as the largest 32-bit integer, and its
    // negative below as the smallest.
    EXPECT_EQ(by_title("estimate too large").at("time_estimate"), 2147483647);
    EXPECT_EQ(by_title("order too large").at("sort_order"), 2147483647);
    EXPECT_EQ(by_title("order too small").at("sort_order"), -2147483648);
    EXPECT_EQ(by_title("order as a real").at("sort_order"), 2);
    // No row stores this title as text: it is found because the blob is answered as one. The
    // insert names no status, so the default is what is read.
    EXPECT_EQ(by_title("Blob title").at("status"), "inbox");
    EXPECT_TRUE(by_title("project as text").at("project_id").is_null());
    auto persons = b.call("list_persons", "{}").value().as_array();
    // The odd flag 'yes' reads as false, so the person stays in the list that leaves archived ones
    // out.
    ASSERT_EQ(persons.size(), 1u);
    EXPECT_EQ(persons[0].at("is_archived"), false);
}

}  // namespace
}  // namespace kelmora
