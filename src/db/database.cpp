#include "db/database.hpp"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <system_error>

#include "base/unique_fd.hpp"
#include "db/data_files.hpp"
#include "db/schema.hpp"
#include "db/statistics_indices.hpp"
#include "log.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db {

namespace {

// One schema version: running `statements` in order takes a database from version `number` - 1 to
// `number`.
struct Step {
    std::int32_t number;
    const char* started;
    const char* completed;
    std::initializer_list<const char*> statements;  // a statement may be a batch of several
};

// Builds the version 1 layout, from which the later steps go on, so columns added since then
// belong in those steps and not here. The Inbox project gets the fixed id 1, and its `sort_order`
// of -1 puts it ahead of projects at 0 or above. IF NOT EXISTS and OR IGNORE let the indices and
// this row be present already.
const Step kStep1{
    1,
    "Creating initial database schema...",
    "Initial schema created successfully",
    {schema::kProjectsV1, schema::kPersons, schema::kActionsV1, schema::kBlockers,
     schema::kActionLogs, schema::kSettings,
     "CREATE INDEX IF NOT EXISTS idx_actions_status ON actions(status);"
     "CREATE INDEX IF NOT EXISTS idx_actions_project_id ON actions(project_id);"
     "CREATE INDEX IF NOT EXISTS idx_actions_focus_date ON actions(focus_date);"
     "CREATE INDEX IF NOT EXISTS idx_actions_due_date ON actions(due_date);"
     "CREATE INDEX IF NOT EXISTS idx_blockers_action_id ON blockers(action_id);"
     "CREATE INDEX IF NOT EXISTS idx_action_logs_action_id ON action_logs(action_id);",
     "INSERT OR IGNORE INTO projects (id, name, project_type, color, sort_order) "
     "VALUES (1, 'Inbox', 'inbox', '#6B7280', -1)"}};

// Ascending and without gaps from 2: later_step finds a step by its position and run_steps stops
// at the first number that is too high. A new step goes at the end. Most of the steps cannot run
// twice, since ALTER TABLE fails on a column that exists and the stored version alone keeps them
// from being repeated. Order matters inside a step as well: a column has to be added before it is
// filled or indexed.
const std::array kLaterSteps{
    Step{2,
         "Migrating to schema v2: Adding project status field...",
         "Migration to v2 completed",
         {"ALTER TABLE projects ADD COLUMN status TEXT DEFAULT 'active'",
          "UPDATE projects SET status = 'archived' WHERE is_archived = 1",
          "UPDATE projects SET status = 'on_hold' WHERE project_type = 'someday' AND "
          "is_archived = 0",
          "UPDATE projects SET status = 'active' WHERE project_type IN ('active', 'inbox', "
          "'reference') AND is_archived = 0",
          "CREATE INDEX IF NOT EXISTS idx_projects_status ON projects(status)"}},
    Step{3,
         "Migrating to schema v3: Adding parent_id for subtasks...",
         "Migration to v3 completed",
         {"ALTER TABLE actions ADD COLUMN parent_id INTEGER REFERENCES actions(id) ON DELETE "
          "CASCADE",
          "CREATE INDEX IF NOT EXISTS idx_actions_parent_id ON actions(parent_id)"}},
    Step{4,
         "Migrating to schema v4: Creating action_references table...",
         "Migration to v4 completed",
         {schema::kActionReferences,
          "CREATE INDEX IF NOT EXISTS idx_action_references_action_id ON "
          "action_references(action_id)"}},
    Step{5,
         "Migrating to schema v5: Creating progress tables...",
         "Migration to v5 completed",
         {schema::kActionProgressV5,
          "CREATE INDEX IF NOT EXISTS idx_action_progress_action_id ON action_progress(action_id)",
          schema::kProgressImages,
          "CREATE INDEX IF NOT EXISTS idx_progress_images_progress_id ON "
          "progress_images(progress_id)"}},
    Step{6,
         "Migrating to schema v6: Adding occurred_at to action_progress...",
         "Migration to v6 completed",
         {"ALTER TABLE action_progress ADD COLUMN occurred_at TEXT",
          "UPDATE action_progress SET occurred_at = date(created_at)"}},
    Step{7,
         "Migrating to schema v7: Creating action_notes_images table...",
         "Migration to v7 completed",
         {schema::kActionNotesImages,
          "CREATE INDEX IF NOT EXISTS idx_action_notes_images_action_id ON "
          "action_notes_images(action_id)"}},
    Step{8,
         "Migrating to schema v8: Adding project description, goal, deadline...",
         "Migration to v8 completed",
         {"ALTER TABLE projects ADD COLUMN description TEXT",
          "ALTER TABLE projects ADD COLUMN goal TEXT",
          "ALTER TABLE projects ADD COLUMN deadline TEXT"}},
    Step{9,
         "Migrating to schema v9: Adding project_collections table and projects.collection_id...",
         "Migration to v9 completed",
         {schema::kProjectCollections,
          "ALTER TABLE projects ADD COLUMN collection_id INTEGER REFERENCES "
          "project_collections(id) ON DELETE SET NULL",
          "CREATE INDEX IF NOT EXISTS idx_projects_collection_id ON projects(collection_id)"}},
    Step{10,
         "Migrating to schema v10: Creating reminders table...",
         "Migration to v10 completed",
         {schema::kRemindersV10,
          "CREATE INDEX IF NOT EXISTS idx_reminders_action_id ON reminders(action_id)",
          "CREATE INDEX IF NOT EXISTS idx_reminders_active ON reminders(is_active, remind_at)"}},
    Step{11,
         "Migrating to schema v11: Adding 'doing' to actions status CHECK constraint...",
         "Migration to v11 completed",
         {schema::kActionsRebuild}},
    Step{12,
         "Migrating to schema v12: Adding custom_title to reminders...",
         "Migration to v12 completed",
         {"ALTER TABLE reminders ADD COLUMN custom_title TEXT"}},
    Step{13,
         "Migrating to schema v13: Creating ai_reports table...",
         "Migration to v13 completed",
         {schema::kAiReports,
          "CREATE UNIQUE INDEX IF NOT EXISTS idx_ai_reports_unique ON ai_reports(report_type, "
          "start_date, end_date)"}},
    Step{14,
         "Migrating to schema v14: Backfill subtask project_id from parent...",
         "Migration to v14 completed",
         {"UPDATE actions SET project_id = (SELECT parent.project_id FROM actions AS parent "
          "WHERE parent.id = actions.parent_id) WHERE parent_id IS NOT NULL AND project_id IS "
          "NULL"}},
    Step{15,
         "Migrating to schema v15: Creating reminder_logs table...",
         "Migration to v15 completed",
         {schema::kReminderLogs,
          "CREATE INDEX IF NOT EXISTS idx_reminder_logs_action_id ON reminder_logs(action_id);"
          "CREATE INDEX IF NOT EXISTS idx_reminder_logs_triggered_at ON "
          "reminder_logs(triggered_at);"
          "CREATE INDEX IF NOT EXISTS idx_reminder_logs_project_id ON reminder_logs(project_id);"}},
};

// Stops at the first statement that fails and leaves the earlier ones in place; undoing them is up
// to the caller's transaction.
sqlite::Result<void> run_step(sqlite::Connection& c, const Step& step) {
    log::info(kLogTarget, step.started);
    for (const char* sql : step.statements) KELMORA_TRY(c.execute_batch(sql));
    log::info(kLogTarget, step.completed);
    return {};
}

// Step 2 sits at index 0, so 13 gives index 11. The index is not checked: `number` must lie
// between 2 and the last step's number.
const Step& later_step(std::int32_t number) {
    return kLaterSteps[number - 2];
}

}  // namespace

// This and the next two run a single step and can be called from other files. They neither open a
// transaction nor record a version. The unique index of this step permits one report for each
// type, start date and end date.
sqlite::Result<void> migrate_v13(sqlite::Connection& c) {
    return run_step(c, later_step(13));
}
// Touches only subtasks without a project, so a project set on a subtask by hand is kept. A
// subtask whose parent has no project stays at NULL.
sqlite::Result<void> migrate_v14(sqlite::Connection& c) {
    return run_step(c, later_step(14));
}
sqlite::Result<void> migrate_v15(sqlite::Connection& c) {
    return run_step(c, later_step(15));
}

// Needs the `settings` table, which step 1 creates. The version is stored as text, and
// get_schema_version casts it back to a number.
sqlite::Result<void> set_schema_version(sqlite::Connection& c, std::string_view version) {
    return sqlite::exec(c,
                        "INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES "
                        "('schema_version', ?1, datetime('now'))",
                        version);
}

// Gives 0 for a database that has no version yet, which makes run_steps begin with step 1.
sqlite::Result<std::int32_t> get_schema_version(sqlite::Connection& c) {
    // Asked first, because a SELECT on a table that does not exist fails instead of returning no
    // row.
    bool has_settings = KELMORA_TRY(sqlite::query_row(
        c, "SELECT COUNT(*) > 0 FROM sqlite_master WHERE type='table' AND name='settings'",
        sqlite::column<bool>(0)));
    if (!has_settings)
        return 0;
    // Not wrapped in KELMORA_TRY: a `settings` table without this key counts as version 0 and does
    // not stop the start.
    auto version = sqlite::query_row(
        c, "SELECT CAST(value AS INTEGER) FROM settings WHERE key = 'schema_version'",
        sqlite::column<std::int32_t>(0));
    return version ? *version : 0;
}

// Runs the steps above `from` up to and including `to`. From 12 to 14, for example, steps 2 to 12
// are skipped, 13 and 14 run, and 15 ends the loop. It writes no version and opens no transaction;
// run_migrations does both around it.
sqlite::Result<void> run_steps(sqlite::Connection& c, std::int32_t from, std::int32_t to) {
    if (from <= 0 && to >= 1)
        KELMORA_TRY(run_step(c, kStep1));
    for (const Step& step : kLaterSteps) {
        if (step.number > to)
            break;
        if (from >= step.number)
            continue;
        if (step.number == 13)
            KELMORA_TRY(migrate_v13(c));
        else if (step.number == 14)
            KELMORA_TRY(migrate_v14(c));
        else if (step.number == 15)
            KELMORA_TRY(migrate_v15(c));
        else
            KELMORA_TRY(run_step(c, step));
    }
    return {};
}

sqlite::Result<void> run_migrations(sqlite::Connection& c) {
    std::int32_t version = KELMORA_TRY(get_schema_version(c));
    // A file from a later version passes here too and is used as it is, with no step run and no
    // version written.
    if (version >= CURRENT_SCHEMA_VERSION)
        return {};
    log::info(kLogTarget,
              cat("Migrating database from version ", version, " to ", CURRENT_SCHEMA_VERSION));
    KELMORA_TRY(c.execute("PRAGMA foreign_keys = OFF"));
    // Takes the write lock at once, so no other connection can change the file between the steps.
    // SQLite rolls back table and index changes like any others, so one transaction can cover all
    // steps.
    KELMORA_TRY(c.execute("BEGIN EXCLUSIVE"));
    // The result is kept and not passed to KELMORA_TRY, which would return before the ROLLBACK
    // below.
    auto steps = run_steps(c, version, CURRENT_SCHEMA_VERSION);
    // Written in the same transaction as the steps, so the stored version cannot differ from the
    // layout after a crash.
    if (steps)
        steps = set_schema_version(c, std::to_string(CURRENT_SCHEMA_VERSION));
    if (!steps) {
        log::error(kLogTarget, cat("Migration failed, rolling back: ", steps.error().text()));
        (void)c.execute("ROLLBACK");
        // Still holds the error of the step or of the version write, which is the one the caller
        // should see.
        return steps;
    }
    KELMORA_TRY(c.execute("COMMIT"));
    log::info(kLogTarget, "Database migration completed");
    return {};
}

namespace {

// A new action takes the place after the last of its list, which this index finds without
// reading the list's rows; files of every version with an actions table get it, and older
// programs ignore it. It only speeds things up, so a file it does not fit (a later version's
// layout) starts without it.
void add_sort_order_index(sqlite::Connection& c) {
    // Without an `actions` table there is nothing to index, and that is no error worth logging.
    auto has_actions = sqlite::query_row(
        c, "SELECT COUNT(*) > 0 FROM sqlite_master WHERE type='table' AND name='actions'",
        sqlite::column<bool>(0));
    if (!has_actions) {
        log::error(kLogTarget,
                   cat("The list order index was not made: ", has_actions.error().text()));
        return;
    }
    if (!*has_actions)
        return;
    // Needs `parent_id`, which step 3 adds, so it has to run after the migrations. On later starts
    // IF NOT EXISTS makes it do nothing.
    auto made = c.execute(
        "CREATE INDEX IF NOT EXISTS idx_actions_parent_sort_order ON actions(parent_id, "
        "sort_order)");
    if (!made)
        log::error(kLogTarget, cat("The list order index was not made: ", made.error().text()));
}

}  // namespace

sqlite::Result<sqlite::Connection> init_db(const std::filesystem::path& path) {
    // An in-memory database has no file to check or create. For a real path the check comes before
    // the creation, since it has to tell a missing file from an empty one.
    if (path != ":memory:") {
        KELMORA_TRY(check_startup_database_file(path));
        // SQLite makes a new file readable by all, and its log and shared-memory files with the
        // database's mode: a new database is made empty and the owner's alone first.
        UniqueFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             0600));
        // O_EXCL creates the file only if it is absent, so EEXIST is the normal case of a database
        // that is already there; it is neither truncated nor given another mode.
        if (!made.valid() && errno != EEXIST)
            return std::unexpected(sqlite::Error{
                0, cat("cannot create ", path.string(), ": ", std::strerror(errno))});
    }
    // Opened only after the block above has let go of its descriptor: closing any descriptor of a
    // file drops the process's POSIX locks on it, and that would include SQLite's.
    auto conn = KELMORA_TRY(sqlite::Connection::open(path, sqlite::Create::Yes));
    // A write-ahead log: a commit is one sync, and the backup's connection reads beside ours.
    // FULL syncs the log at every commit, so a committed change survives a power cut. The log
    // kept beside the file after a crash holds committed changes; opening the file replays it.
    KELMORA_TRY(conn.execute("PRAGMA journal_mode = WAL"));
    KELMORA_TRY(conn.execute("PRAGMA synchronous = FULL"));
    // SQLite's default cache of 2 MiB thrashes on a file of a few years' use (tens of MiB): the
    // statistics read most of it. The cache grows only as pages are read. The file is mapped
    // for reading besides, which the log leaves safe: writes still go through the log, and
    // pages the log holds are read from there.
    KELMORA_TRY(conn.execute(cat("PRAGMA cache_size = -", kCacheKib)));
    KELMORA_TRY(conn.execute(cat("PRAGMA mmap_size = ", kMmapBytes)));
    KELMORA_TRY(run_migrations(conn));
    add_sort_order_index(conn);
    // Runs on the migrated layout, like the index before it, and its outcome does not stop the
    // start either.
    add_statistics_indices(conn);
    // Comes last because run_migrations may have switched it off. The setting belongs to the
    // connection and is not stored in the file, so each start has to make it. Without it the ON
    // DELETE clauses do nothing: deleting an action would leave its subtasks behind, and deleting
    // a collection would leave its id in the projects.
    KELMORA_TRY(conn.execute("PRAGMA foreign_keys = ON;"));
    return conn;
}

}  // namespace kelmora::db
