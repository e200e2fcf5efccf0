#pragma once
// The table definitions of every schema step, column order included.
namespace kelmora::db::schema {

// The defaults fill both stamps on insert only. No trigger renews updated_at, so each UPDATE has
// to set it. AUTOINCREMENT keeps the id of a deleted row from being given out again.
inline constexpr const char* kProjectsV1 =
    "CREATE TABLE IF NOT EXISTS projects ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL, "
    "project_type TEXT NOT NULL DEFAULT 'active' CHECK (project_type IN ('inbox', 'active', "
    "'someday', 'reference')), "
    "color TEXT, "
    "icon TEXT, "
    "sort_order INTEGER NOT NULL DEFAULT 0, "
    "is_archived INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "updated_at TEXT NOT NULL DEFAULT (datetime('now')))";

// Deleting a person leaves the actions waiting for them in place, with waiting_for_person_id set
// to NULL; archiving keeps the link.
inline constexpr const char* kPersons =
    "CREATE TABLE IF NOT EXISTS persons ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL, "
    "email TEXT, "
    "phone TEXT, "
    "notes TEXT, "
    "is_archived INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "updated_at TEXT NOT NULL DEFAULT (datetime('now')))";

// The 17 columns shared by the first actions table and its rebuild. The text ends in a comma, so
// something must follow it. A CHECK also passes when its result is NULL, so energy_level and
// focus_slot may be empty despite their lists.
#define KELMORA_ACTION_COLUMNS_1_17                                                      \
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "                                             \
    "title TEXT NOT NULL, "                                                              \
    "notes TEXT, "                                                                       \
    "project_id INTEGER, "                                                               \
    "status TEXT NOT NULL DEFAULT 'inbox' CHECK (status IN ('inbox', 'ready', 'doing', " \
    "'blocked', 'waiting', 'done', 'dropped')), "                                        \
    "energy_level TEXT CHECK (energy_level IN ('high', 'medium', 'low')), "              \
    "time_estimate INTEGER, "                                                            \
    "due_date TEXT, "                                                                    \
    "scheduled_date TEXT, "                                                              \
    "completed_at TEXT, "                                                                \
    "waiting_for_person_id INTEGER, "                                                    \
    "waiting_since TEXT, "                                                               \
    "focus_slot TEXT CHECK (focus_slot IN ('mit1', 'mit2', 'mit3')), "                   \
    "focus_date TEXT, "                                                                  \
    "sort_order INTEGER NOT NULL DEFAULT 0, "                                            \
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "                               \
    "updated_at TEXT NOT NULL DEFAULT (datetime('now')), "

// SQLite wants table constraints after all columns, so the rebuild puts parent_id before this
// part. It also closes the bracket of the CREATE and has to come last.
#define KELMORA_ACTION_FOREIGN_KEYS                                         \
    "FOREIGN KEY (project_id) REFERENCES projects(id) ON DELETE SET NULL, " \
    "FOREIGN KEY (waiting_for_person_id) REFERENCES persons(id) ON DELETE SET NULL)"

inline constexpr const char* kActionsV1 =
    "CREATE TABLE IF NOT EXISTS actions (" KELMORA_ACTION_COLUMNS_1_17 KELMORA_ACTION_FOREIGN_KEYS;

// The two links to actions behave differently: deleting the blocked action removes the blocker,
// while deleting the blocking action only clears blocking_action_id and leaves the blocker open.
// An open blocker is one whose resolved_at is NULL.
inline constexpr const char* kBlockers =
    "CREATE TABLE IF NOT EXISTS blockers ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "action_id INTEGER NOT NULL, "
    "blocker_type TEXT NOT NULL CHECK (blocker_type IN ('action', 'external', 'time', "
    "'resource', 'decision')), "
    "description TEXT NOT NULL, "
    "blocking_action_id INTEGER, "
    "expected_resolve_date TEXT, "
    "resolved_at TEXT, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "updated_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "FOREIGN KEY (action_id) REFERENCES actions(id) ON DELETE CASCADE, "
    "FOREIGN KEY (blocking_action_id) REFERENCES actions(id) ON DELETE SET NULL)";

// SQLite cannot alter a CHECK in place, so a new log_type means rebuilding the table, as is done
// for actions. The log goes when its action is deleted.
inline constexpr const char* kActionLogs =
    "CREATE TABLE IF NOT EXISTS action_logs ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "action_id INTEGER NOT NULL, "
    "log_type TEXT NOT NULL CHECK (log_type IN ('created', 'status_changed', 'updated', "
    "'note_added', 'completed', 'dropped')), "
    "old_value TEXT, "
    "new_value TEXT, "
    "notes TEXT, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "FOREIGN KEY (action_id) REFERENCES actions(id) ON DELETE CASCADE)";

// The key is the primary key, so there is one row for each setting, and a second plain INSERT of a
// key fails. As value cannot be NULL, a setting without a value has no row or an empty text.
inline constexpr const char* kSettings =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY, "
    "value TEXT NOT NULL, "
    "updated_at TEXT NOT NULL DEFAULT (datetime('now')))";

// path holds the target for all three kinds, web addresses included. The CHECK covers the kind
// only, not whether the path fits it.
inline constexpr const char* kActionReferences =
    "CREATE TABLE IF NOT EXISTS action_references ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "action_id INTEGER NOT NULL, "
    "ref_type TEXT NOT NULL CHECK (ref_type IN ('file', 'folder', 'url')), "
    "path TEXT NOT NULL, "
    "title TEXT, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "FOREIGN KEY (action_id) REFERENCES actions(id) ON DELETE CASCADE)";

// Has no occurred_at, which the progress query of the reports reads and filters on, so a later
// step has to add it before that query can run.
inline constexpr const char* kActionProgressV5 =
    "CREATE TABLE IF NOT EXISTS action_progress ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "action_id INTEGER NOT NULL, "
    "content TEXT NOT NULL, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "FOREIGN KEY (action_id) REFERENCES actions(id) ON DELETE CASCADE)";

// Deleting an action reaches these rows in two stages: its action_progress rows go first, and
// their images follow. Only rows are removed this way; SQL does not touch the files that file_name
// refers to.
inline constexpr const char* kProgressImages =
    "CREATE TABLE IF NOT EXISTS progress_images ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "progress_id INTEGER NOT NULL, "
    "file_name TEXT NOT NULL, "
    "original_name TEXT, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "FOREIGN KEY (progress_id) REFERENCES action_progress(id) ON DELETE CASCADE)";

// Hangs directly on the action, so these images do not depend on any progress entry.
inline constexpr const char* kActionNotesImages =
    "CREATE TABLE IF NOT EXISTS action_notes_images ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "action_id INTEGER NOT NULL, "
    "file_name TEXT NOT NULL, "
    "original_name TEXT, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "FOREIGN KEY (action_id) REFERENCES actions(id) ON DELETE CASCADE)";

// The name is not unique, so a collection has to be identified by its id.
inline constexpr const char* kProjectCollections =
    "CREATE TABLE IF NOT EXISTS project_collections ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT NOT NULL, "
    "color TEXT, "
    "description TEXT, "
    "sort_order INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "updated_at TEXT NOT NULL DEFAULT (datetime('now')))";

// A row inserted with only an action and a time is armed at once: is_active defaults to 1 and
// last_triggered_at is NULL. created_at is UTC, whereas remind_at is compared with local time, so
// the two cannot be compared directly. custom_title is not here yet, and the reminder queries need
// it.
inline constexpr const char* kRemindersV10 =
    "CREATE TABLE IF NOT EXISTS reminders ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "action_id INTEGER NOT NULL, "
    "remind_at TEXT NOT NULL, "
    "repeat_rule TEXT, "
    "is_active INTEGER NOT NULL DEFAULT 1, "
    "last_triggered_at TEXT, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
    "FOREIGN KEY (action_id) REFERENCES actions(id) ON DELETE CASCADE)";

// Step 11 rebuilds actions so that its CHECK list certainly holds 'doing'.
inline constexpr const char* kActionsRebuild =
    "CREATE TABLE actions_new (" KELMORA_ACTION_COLUMNS_1_17
    "parent_id INTEGER REFERENCES actions(id) ON DELETE CASCADE, " KELMORA_ACTION_FOREIGN_KEYS
    ";"
    "INSERT INTO actions_new (id, title, notes, project_id, status, energy_level, time_estimate, "
    "due_date, scheduled_date, completed_at, waiting_for_person_id, waiting_since, focus_slot, "
    "focus_date, sort_order, created_at, updated_at, parent_id) "
    "SELECT id, title, notes, project_id, status, energy_level, time_estimate, due_date, "
    "scheduled_date, completed_at, waiting_for_person_id, waiting_since, focus_slot, focus_date, "
    "sort_order, created_at, updated_at, parent_id FROM actions;"
    "DROP TABLE actions;"
    "ALTER TABLE actions_new RENAME TO actions;"
    "CREATE INDEX IF NOT EXISTS idx_actions_status ON actions(status);"
    "CREATE INDEX IF NOT EXISTS idx_actions_project_id ON actions(project_id);"
    "CREATE INDEX IF NOT EXISTS idx_actions_focus_date ON actions(focus_date);"
    "CREATE INDEX IF NOT EXISTS idx_actions_due_date ON actions(due_date);"
    "CREATE INDEX IF NOT EXISTS idx_actions_parent_id ON actions(parent_id);";

#undef KELMORA_ACTION_COLUMNS_1_17
#undef KELMORA_ACTION_FOREIGN_KEYS

// The id is TEXT because it holds a UUID. The table itself does not make kind and period unique,
// so the index needed by the upsert has to be created separately. The default of created_at has a
// space and no Z, unlike the stamps that save_report passes.
inline constexpr const char* kAiReports =
    "CREATE TABLE IF NOT EXISTS ai_reports ("
    "id TEXT PRIMARY KEY, "
    "report_type TEXT NOT NULL, "
    "start_date TEXT NOT NULL, "
    "end_date TEXT NOT NULL, "
    "content TEXT NOT NULL, "
    "created_at TEXT NOT NULL DEFAULT (datetime('now')))";

// reminder_id has no foreign key, so the history survives the deletion of a reminder, but deleting
// the action removes its log rows. The title and project are stored as they were at the firing and
// do not follow later changes. triggered_at defaults to local time, unlike the UTC stamps of the
// other tables.
inline constexpr const char* kReminderLogs =
    "CREATE TABLE IF NOT EXISTS reminder_logs ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "reminder_id INTEGER, "
    "action_id INTEGER NOT NULL, "
    "action_title TEXT NOT NULL, "
    "custom_title TEXT, "
    "project_id INTEGER, "
    "triggered_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')), "
    "FOREIGN KEY (action_id) REFERENCES actions(id) ON DELETE CASCADE)";

}  // namespace kelmora::db::schema
