// The layout of a new database and the migration of older files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/database.hpp"
#include "log.hpp"
#include "sqlite/query.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using testing::LogCapture;
using testing::TempDir;

// Also used on a path that already holds a file, where init_db migrates it or leaves it as it is.
sqlite::Connection open_new(const std::filesystem::path& path) {
    auto c = db::init_db(path);
    EXPECT_TRUE(c.has_value()) << (c ? "" : c.error().text());
    return std::move(*c);
}

// Returns the first column of each row as text, in the order the SQL gives. Queries that can meet
// NULL turn it into text with ifnull first.
std::vector<std::string> strings(sqlite::Connection& c, const char* sql) {
    return *sqlite::query_map(c, sql, sqlite::column<std::string>(0));
}

// No rows give an empty string, which tests compare with to show that something is absent.
std::string join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
}

std::vector<std::string> columns(sqlite::Connection& c, const std::string& table) {
    return *sqlite::query_map(c, "SELECT name FROM pragma_table_info(?1) ORDER BY cid",
                              sqlite::column<std::string>(0), table);
}

TEST(Schema, NewDatabaseHasTheFullLayout) {
    TempDir dir;
    auto c = open_new(dir.path() / "kelmora.db");
    // Column order is part of the check. For example, status comes after updated_at in projects
    // because step 2 adds it to a table that already exists, and SQLite appends added columns at
    // the end.
    struct Table {
        const char* name;
        const char* columns;
    } tables[] = {
        {"projects",
         "id,name,project_type,color,icon,sort_order,is_archived,created_at,updated_at,"
         "status,description,goal,deadline,collection_id"},
        {"persons", "id,name,email,phone,notes,is_archived,created_at,updated_at"},
        {"actions",
         "id,title,notes,project_id,status,energy_level,time_estimate,due_date,"
         "scheduled_date,completed_at,waiting_for_person_id,waiting_since,focus_slot,"
         "focus_date,sort_order,created_at,updated_at,parent_id"},
        {"blockers",
         "id,action_id,blocker_type,description,blocking_action_id,"
         "expected_resolve_date,resolved_at,created_at,updated_at"},
        {"action_logs", "id,action_id,log_type,old_value,new_value,notes,created_at"},
        {"settings", "key,value,updated_at"},
        {"action_references", "id,action_id,ref_type,path,title,created_at"},
        {"action_progress", "id,action_id,content,created_at,occurred_at"},
        {"progress_images", "id,progress_id,file_name,original_name,created_at"},
        {"action_notes_images", "id,action_id,file_name,original_name,created_at"},
        {"project_collections", "id,name,color,description,sort_order,created_at,updated_at"},
        {"reminders",
         "id,action_id,remind_at,repeat_rule,is_active,last_triggered_at,created_at,"
         "custom_title"},
        {"ai_reports", "id,report_type,start_date,end_date,content,created_at"},
        {"reminder_logs",
         "id,reminder_id,action_id,action_title,custom_title,project_id,triggered_at"},
    };
    std::vector<std::string> expected_tables;
    for (const auto& t : tables) {
        EXPECT_EQ(join(columns(c, t.name)), t.columns) << t.name;
        expected_tables.push_back(t.name);
    }
    // std::sort compares bytes, as does SQLite's default ORDER BY on text, so both lists come out
    // in the same order.
    std::sort(expected_tables.begin(), expected_tables.end());
    // The loop above finds missing or changed tables; this comparison also finds a surplus one.
    // SQLite's own tables, whose names start with sqlite_, are left out.
    EXPECT_EQ(join(strings(c,
                           "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                           "'sqlite_%' ORDER BY name")),
              join(expected_tables));

    // The name filter leaves out the indices SQLite makes by itself for UNIQUE and PRIMARY KEY,
    // which are named sqlite_autoindex_.
    EXPECT_EQ(
        join(strings(c,
                     "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE "
                     "'idx_%' ORDER BY name")),
        "idx_action_logs_action_id,idx_action_notes_images_action_id,"
        "idx_action_progress_action_id,idx_action_progress_action_occurred,"
        "idx_action_progress_occurred,idx_action_references_action_id,idx_actions_created,"
        "idx_actions_due_date,idx_actions_focus_date,idx_actions_open_due,idx_actions_parent_id,"
        "idx_actions_parent_sort_order,idx_actions_project_created,idx_actions_project_id,"
        "idx_actions_project_status_completed,idx_actions_status,"
        "idx_actions_status_completed,idx_actions_status_parent,idx_ai_reports_unique,"
        "idx_blockers_action_id,idx_blockers_created,idx_blockers_resolved,"
        "idx_progress_images_progress_id,idx_projects_collection_id,idx_projects_status,"
        "idx_reminder_logs_action_id,idx_reminder_logs_project_id,"
        "idx_reminder_logs_triggered_at,idx_reminders_action_id,idx_reminders_active");

    // Each row becomes one string and rows are joined by commas, so this also proves that Inbox is
    // the only project in a new file.
    EXPECT_EQ(join(strings(c,
                           "SELECT id || '|' || name || '|' || project_type || '|' || color || '|' "
                           "|| sort_order || '|' || status || '|' || is_archived FROM projects")),
              "1|Inbox|inbox|#6B7280|-1|active|0");
    EXPECT_EQ(join(strings(c, "SELECT value FROM settings WHERE key = 'schema_version'")), "15");
    ASSERT_TRUE(sqlite::exec(c, "INSERT INTO projects (name) VALUES ('Next')"));
    // Inbox already holds id 1, so the first project added by a user of the file gets 2.
    EXPECT_EQ(c.last_insert_rowid(), 2);
    // SQLite keeps this setting per connection and not in the file, so init_db has to turn it on
    // at each open.
    EXPECT_EQ(*sqlite::query_row(c, "PRAGMA foreign_keys", sqlite::column<std::int64_t>(0)), 1);
}

TEST(Schema, NewFileLogsEveryStepInOrder) {
    TempDir dir;
    // Must exist before the file is opened, or the migration lines would be missed.
    LogCapture logs;
    open_new(dir.path() / "kelmora.db");
    auto lines = logs.messages(db::kLogTarget);
    // One opening line, two for the initial schema, a start and a completion line for each of the
    // 14 steps from v2 to v15, and one closing line: 32 in all. It is an ASSERT because the checks
    // below index into the list.
    ASSERT_EQ(lines.size(), 1u + 2u + 14u * 2u + 1u);
    EXPECT_EQ(lines.front(), "Migrating database from version 0 to 15");
    EXPECT_EQ(lines[1], "Creating initial database schema...");
    EXPECT_EQ(lines[2], "Initial schema created successfully");
    EXPECT_EQ(lines[3], "Migrating to schema v2: Adding project status field...");
    // With 32 lines this is index 29: 3 lines before step 2, then two for each of the 13 steps
    // from v2 to v14.
    EXPECT_EQ(lines[lines.size() - 3], "Migrating to schema v15: Creating reminder_logs table...");
    EXPECT_EQ(lines[lines.size() - 2], "Migration to v15 completed");
    EXPECT_EQ(lines.back(), "Database migration completed");
}

// A view or trigger of a file from elsewhere may call only harmless functions.
TEST(Schema, EveryConnectionDistrustsTheFilesSchema) {
    TempDir dir;
    auto made = open_new(dir.path() / "kelmora.db");
    // Opened without init_db, so the check below shows that opening a connection is enough to turn
    // the setting off. SQLite's usual default is on.
    auto plain = sqlite::Connection::open(dir.path() / "kelmora.db", sqlite::Create::No);
    ASSERT_TRUE(plain.has_value());
    for (auto* c : {&made, &*plain})
        EXPECT_EQ(*sqlite::query_row(*c, "PRAGMA trusted_schema", sqlite::column<std::int64_t>(0)),
                  0);
}

TEST(Schema, CurrentFileIsLeftAlone) {
    TempDir dir;
    auto path = dir.path() / "kelmora.db";
    open_new(path);
    // 15 is the current version and 99 stands for a file from a newer program; neither may start a
    // migration.
    for (const char* version : {"15", "99"}) {
        {
            // A plain open changes the stored version without running init_db. The inner scope
            // ends this connection before the file is opened again.
            auto c = *sqlite::Connection::open(path, sqlite::Create::No);
            ASSERT_TRUE(sqlite::exec(
                c, "UPDATE settings SET value = ?1 WHERE key = 'schema_version'", version));
        }
        LogCapture logs;
        auto c = open_new(path);
        // A migration logs at least its opening line, so an empty list shows that none was
        // started.
        EXPECT_TRUE(logs.messages(db::kLogTarget).empty()) << version;
        // Foreign keys must be on even when there is nothing to migrate.
        EXPECT_EQ(*sqlite::query_row(c, "PRAGMA foreign_keys", sqlite::column<std::int64_t>(0)), 1);
    }
}

// A current file written before the list-position index existed gets it when it is opened, and
// keeps its rows.
TEST(Schema, ACurrentFileGainsTheListPositionIndex) {
    TempDir dir;
    auto path = dir.path() / "kelmora.db";
    {
        auto c = open_new(path);
        // The stored version stays at 15, so no migration step will run for this file. The index
        // can only come back if init_db makes it regardless of the version.
        ASSERT_TRUE(
            c.execute_batch("DROP INDEX idx_actions_parent_sort_order;"
                            "INSERT INTO actions (id, title, sort_order) VALUES (5, 'Kept', 7);"));
    }
    auto c = open_new(path);
    EXPECT_EQ(join(strings(c,
                           "SELECT name FROM sqlite_master WHERE type='index' AND "
                           "name = 'idx_actions_parent_sort_order'")),
              "idx_actions_parent_sort_order");
    EXPECT_EQ(join(strings(c, "SELECT title FROM actions WHERE id = 5")), "Kept");
}

// A file as version 8 of the program left it, with some data in it.
void build_version_8(const std::filesystem::path& path) {
    auto c = *sqlite::Connection::open(path, sqlite::Create::Yes);
    // The arguments are the version already reached and the one to reach, so this runs steps 1 to
    // 8.
    ASSERT_TRUE(db::run_steps(c, 0, 8));
    // Stored separately from the steps; it is what makes a later init_db start at step 9.
    ASSERT_TRUE(db::set_schema_version(c, "8"));
    // Actions 11 and 12 are both children of 10, one without a project and one with its own, to
    // show which of them takes over the parent's. The blocker and the progress note point at
    // actions, so they would suffer if the migration lost an action on the way.
    ASSERT_TRUE(c.execute_batch(
        "INSERT INTO projects (id, name, project_type, is_archived) VALUES (2, 'Old', 'someday', "
        "0);"
        "INSERT INTO projects (id, name, project_type, is_archived) VALUES (3, 'Gone', 'active', "
        "1);"
        "INSERT INTO actions (id, title, project_id) VALUES (10, 'Parent', 2);"
        "INSERT INTO actions (id, title, parent_id) VALUES (11, 'Child', 10);"
        "INSERT INTO actions (id, title, parent_id, project_id) VALUES (12, 'Own', 10, 3);"
        "INSERT INTO blockers (action_id, blocker_type, description, blocking_action_id) "
        "VALUES (11, 'action', 'waits', 10);"
        "INSERT INTO action_progress (action_id, content, created_at, occurred_at) "
        "VALUES (10, 'note', '2024-05-01 23:30:00', '2024-05-01');"));
}

TEST(Schema, MigratesAVersion8FileKeepingEveryRow) {
    TempDir dir;
    auto path = dir.path() / "kelmora.db";
    build_version_8(path);
    // Created after the old file is built, so the first captured line belongs to init_db.
    LogCapture logs;
    auto c = open_new(path);
    auto lines = logs.messages(db::kLogTarget);
    EXPECT_EQ(lines.front(), "Migrating database from version 8 to 15");
    EXPECT_EQ(
        lines[1],
        "Migrating to schema v9: Adding project_collections table and projects.collection_id...");
    EXPECT_EQ(lines.back(), "Database migration completed");

    // Joining text with NULL gives NULL in SQLite; ifnull keeps a row without a project readable
    // as '-'.
    EXPECT_EQ(
        join(strings(c, "SELECT id || ':' || ifnull(project_id, '-') FROM actions ORDER BY id")),
        "10:2,11:2,12:3");  // the subtask took its parent's project; one with its own kept it
    // Both links must survive. Deleting action 11 would take the blocker with it, and deleting
    // action 10 would set blocking_action_id to null, as DeleteRulesOfTheForeignKeys shows.
    EXPECT_EQ(join(strings(c, "SELECT description || '>' || blocking_action_id FROM blockers")),
              "waits>10");
    EXPECT_EQ(join(columns(c, "actions")).substr(0, 9), "id,title,");
    // The status check of a migrated table must accept 'doing', just as that of a new file does.
    EXPECT_TRUE(sqlite::exec(c, "UPDATE actions SET status = 'doing' WHERE id = 10"));
    EXPECT_EQ(join(strings(c, "SELECT value FROM settings WHERE key = 'schema_version'")), "15");
    // The same columns in the same order as in a new file.
    EXPECT_EQ(
        join(columns(c, "reminders")),
        "id,action_id,remind_at,repeat_rule,is_active,last_triggered_at,created_at,custom_title");
}

TEST(Schema, ProjectStatusesFromStep2) {
    TempDir dir;
    auto c = *sqlite::Connection::open(dir.path() / "k.db", sqlite::Create::Yes);
    // Stops before step 2, so projects has no status column yet and the rows below are written the
    // old way.
    ASSERT_TRUE(db::run_steps(c, 0, 1));
    ASSERT_TRUE(c.execute_batch(
        "INSERT INTO projects (id, name, project_type, is_archived) VALUES (2, 'a', 'someday', 1);"
        "INSERT INTO projects (id, name, project_type, is_archived) VALUES (3, 'b', 'someday', 0);"
        "INSERT INTO projects (id, name, project_type, is_archived) VALUES (4, 'c', 'reference', "
        "0);"));
    ASSERT_TRUE(db::run_steps(c, 1, 2));
    // In id order: Inbox becomes active; 'a' is someday and archived, and archived wins; 'b' is
    // someday only and goes on hold; 'c' is a reference project and becomes active.
    EXPECT_EQ(join(strings(c, "SELECT status FROM projects ORDER BY id")),
              "active,archived,on_hold,active");
}

TEST(Schema, FailedStepRollsBackAndKeepsTheFile) {
    TempDir dir;
    auto path = dir.path() / "kelmora.db";
    build_version_8(path);
    {
        // A column that step 9 is about to add already exists: the step fails.
        auto c = *sqlite::Connection::open(path, sqlite::Create::No);
        ASSERT_TRUE(c.execute("ALTER TABLE projects ADD COLUMN collection_id INTEGER"));
    }
    LogCapture logs;
    // Called directly and not through open_new, which would count the failure as a test error.
    auto failed = db::init_db(path);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().text(), "duplicate column name: collection_id");
    // lines() is used here because its entries carry the error flag as well as the message.
    auto lines = logs.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().error);
    EXPECT_EQ(lines.back().message,
              "Migration failed, rolling back: duplicate column name: collection_id");

    // A plain open shows the file as the failed run left it; init_db would try to migrate again.
    auto c = *sqlite::Connection::open(path, sqlite::Create::No);
    EXPECT_EQ(join(strings(c, "SELECT value FROM settings WHERE key = 'schema_version'")), "8");
    // Step 9 is the one that adds this table, so its absence shows that the step left nothing half
    // done.
    EXPECT_EQ(join(strings(c, "SELECT name FROM sqlite_master WHERE name = 'project_collections'")),
              "");
    EXPECT_EQ(join(strings(c, "SELECT title FROM actions ORDER BY id")), "Parent,Child,Own");
}

TEST(Schema, NonNumericVersionRunsEveryStep) {
    TempDir dir;
    auto path = dir.path() / "kelmora.db";
    open_new(path);
    {
        auto c = *sqlite::Connection::open(path, sqlite::Create::No);
        ASSERT_TRUE(c.execute("UPDATE settings SET value = 'abc' WHERE key = 'schema_version'"));
        // Text that is no number reads as version 0 and not as an error, which is why init_db
        // starts from the first step.
        EXPECT_EQ(*db::get_schema_version(c), 0);
    }
    // Step 2 meets the existing status column, so the run fails and nothing changes.
    auto failed = db::init_db(path);
    ASSERT_FALSE(failed.has_value());
    // The error comes from step 2, so step 1 got through although its tables were already there.
    EXPECT_EQ(failed.error().text(), "duplicate column name: status");
}

TEST(Schema, DeleteRulesOfTheForeignKeys) {
    TempDir dir;
    auto c = open_new(dir.path() / "kelmora.db");
    // Actions 1, 2 and 3 form a chain and 4 stands apart. Dependent rows hang at different depths:
    // a reminder on the child, a notes image and a reminder log on the grandchild, and an image on
    // a progress note of the root. One delete of the root therefore has to cascade through several
    // levels.
    ASSERT_TRUE(c.execute_batch(
        "INSERT INTO persons (id, name) VALUES (1, 'Ann');"
        "INSERT INTO project_collections (id, name) VALUES (1, 'Work');"
        "INSERT INTO projects (id, name, collection_id) VALUES (2, 'P', 1);"
        "INSERT INTO actions (id, title, project_id, waiting_for_person_id) VALUES (1, 'root', 2, "
        "1);"
        "INSERT INTO actions (id, title, parent_id) VALUES (2, 'child', 1);"
        "INSERT INTO actions (id, title, parent_id) VALUES (3, 'grandchild', 2);"
        "INSERT INTO actions (id, title) VALUES (4, 'other');"
        "INSERT INTO blockers (action_id, blocker_type, description) VALUES (1, 'external', 'b');"
        "INSERT INTO blockers (action_id, blocker_type, description, blocking_action_id) "
        "VALUES (4, 'action', 'waits for root', 1);"
        "INSERT INTO action_logs (action_id, log_type) VALUES (1, 'created');"
        "INSERT INTO action_references (action_id, ref_type, path) VALUES (1, 'url', 'https://x');"
        "INSERT INTO action_progress (id, action_id, content) VALUES (1, 1, 'p');"
        "INSERT INTO progress_images (progress_id, file_name) VALUES (1, 'a.png');"
        "INSERT INTO action_notes_images (action_id, file_name) VALUES (3, 'n.png');"
        "INSERT INTO reminders (action_id, remind_at) VALUES (2, '2024-01-01 09:00:00');"
        "INSERT INTO reminder_logs (action_id, action_title) VALUES (3, 'grandchild');"));

    // A table name cannot be bound as a parameter, so it is joined into the SQL; the names come
    // from the fixed list below.
    auto count = [&](const char* table) {
        return *sqlite::query_row(c, std::string("SELECT COUNT(*) FROM ") + table,
                                  sqlite::column<std::int64_t>(0));
    };
    // Deleting a person clears the reference and keeps the action that was waiting.
    ASSERT_TRUE(c.execute("DELETE FROM persons WHERE id = 1"));
    EXPECT_EQ(
        join(strings(c, "SELECT ifnull(waiting_for_person_id, 'null') FROM actions WHERE id = 1")),
        "null");
    ASSERT_TRUE(c.execute("DELETE FROM actions WHERE id = 1"));
    EXPECT_EQ(join(strings(c, "SELECT title FROM actions")), "other");
    // Each of these tables held one row before the delete, so a count of 0 means that the cascade
    // reached it.
    for (const char* table :
         {"action_logs", "action_references", "action_progress", "progress_images",
          "action_notes_images", "reminders", "reminder_logs"})
        EXPECT_EQ(count(table), 0) << table;
    // Two rules meet in this table: the blocker on the deleted root goes with it, while the one on
    // action 4 stays and only loses its blocking action.
    EXPECT_EQ(
        join(strings(
            c, "SELECT description || ':' || ifnull(blocking_action_id, 'null') FROM blockers")),
        "waits for root:null");
    ASSERT_TRUE(c.execute("DELETE FROM project_collections WHERE id = 1"));
    EXPECT_EQ(join(strings(c, "SELECT ifnull(collection_id, 'null') FROM projects WHERE id = 2")),
              "null");
}

TEST(Schema, CheckConstraints) {
    TempDir dir;
    auto c = open_new(dir.path() / "kelmora.db");
    EXPECT_TRUE(sqlite::exec(c, "INSERT INTO actions (title, status) VALUES ('a', 'doing')"));
    auto bad = sqlite::exec(c, "INSERT INTO actions (title, status) VALUES ('a', 'later')");
    ASSERT_FALSE(bad);
    // SQLite puts the text of the constraint in its message, so this also pins the full list of
    // statuses and their order.
    EXPECT_EQ(bad.error().text(),
              "CHECK constraint failed: status IN ('inbox', 'ready', 'doing', "
              "'blocked', 'waiting', 'done', 'dropped')");
    // Unlike actions, projects accept any status text in the database.
    EXPECT_TRUE(sqlite::exec(c, "INSERT INTO projects (name, status) VALUES ('p', 'anything')"));
    // No action 999 exists. The message names the foreign key, so the row did not fail a CHECK
    // first.
    auto fk = sqlite::exec(
        c, "INSERT INTO blockers (action_id, blocker_type, description) VALUES (999, 'time', 'x')");
    ASSERT_FALSE(fk);
    EXPECT_EQ(fk.error().text(), "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace kelmora
