/*
 * Reads and writes the rows of the `actions` table and logs creations and updates in
 * `action_logs`. A creation finds its place at the end of the sibling list, inserts the row, logs
 * it and reads it back through get_action; an update that changes something follows the same
 * write, log and read path. Single rows are decoded by map_action_row, whose column numbers depend
 * on the order of kActionColumns. The sort numbers are sparse 32-bit values, and a list that runs
 * out of them is renumbered before the next insert.
 */
#include "db/actions.hpp"

#include <algorithm>
#include <limits>

#include <boost/describe/enum_to_string.hpp>

#include "db/json_rows.hpp"
#include "db/partial_update.hpp"
#include "record.hpp"
#include "sqlite/query.hpp"
#include "sqlite/transaction.hpp"
#include "util.hpp"

namespace kelmora::db::actions {

// A value outside the listed enumerators gives an empty text instead of failing.
std::string_view text_of(ActionStatus status) {
    return boost::describe::enum_to_string(status, "");
}
std::string_view text_of(EnergyLevel level) {
    return boost::describe::enum_to_string(level, "");
}
std::string_view text_of(FocusSlot slot) {
    return boost::describe::enum_to_string(slot, "");
}

std::optional<ActionStatus> parse_action_status(std::string_view text) {
    return enum_from_text<ActionStatus>(text);
}
std::optional<EnergyLevel> parse_energy_level(std::string_view text) {
    return enum_from_text<EnergyLevel>(text);
}
std::optional<FocusSlot> parse_focus_slot(std::string_view text) {
    return enum_from_text<FocusSlot>(text);
}

// The numbers are positions in kActionColumns, so a column added or moved there must be added or
// moved here too.
sqlite::Result<Action> map_action_row(const sqlite::Row& row) {
    // The enumeration texts are read first, then the columns in order; the first failure wins.
    auto status = KELMORA_TRY(row.get<std::string>(5));
    auto energy = KELMORA_TRY(row.get<std::optional<std::string>>(6));
    auto slot = KELMORA_TRY(row.get<std::optional<std::string>>(13));
    Action a;
    a.id = KELMORA_TRY(row.get<std::int64_t>(0));
    a.title = KELMORA_TRY(row.get<std::string>(1));
    a.notes = KELMORA_TRY(row.get<std::optional<std::string>>(2));
    a.project_id = KELMORA_TRY(row.get<std::optional<std::int64_t>>(3));
    a.parent_id = KELMORA_TRY(row.get<std::optional<std::int64_t>>(4));
    // An unknown status text does not fail the row: "archived", for example, reads as inbox, so
    // the action still shows up in a list.
    a.status = parse_action_status(status).value_or(ActionStatus::inbox);
    // A null column and an unknown text both end as no energy level; the focus slot below is
    // treated the same way.
    if (energy)
        a.energy_level = parse_energy_level(*energy);
    a.time_estimate = KELMORA_TRY(row.get<std::optional<std::int32_t>>(7));
    a.due_date = KELMORA_TRY(row.get<std::optional<std::string>>(8));
    a.scheduled_date = KELMORA_TRY(row.get<std::optional<std::string>>(9));
    a.completed_at = KELMORA_TRY(row.get<std::optional<std::string>>(10));
    a.waiting_for_person_id = KELMORA_TRY(row.get<std::optional<std::int64_t>>(11));
    a.waiting_since = KELMORA_TRY(row.get<std::optional<std::string>>(12));
    if (slot)
        a.focus_slot = parse_focus_slot(*slot);
    a.focus_date = KELMORA_TRY(row.get<std::optional<std::string>>(14));
    a.sort_order = KELMORA_TRY(row.get<std::int32_t>(15));
    a.created_at = KELMORA_TRY(row.get<std::string>(16));
    a.updated_at = KELMORA_TRY(row.get<std::string>(17));
    return a;
}

Result<Action> get_action(sqlite::Connection& c, std::int64_t id) {
    return sqlite::query_row(c, cat(kActionColumns, " WHERE id = ?1"), map_action_row, id);
}

Result<json::JsonArray<Action>> list_actions(sqlite::Connection& c,
                                             const std::optional<ListActionsFilter>& filter) {
    // The always true condition lets every filter be appended with a leading AND. Status ready and
    // project 7 give "WHERE 1=1 AND status = ? AND project_id = ? AND parent_id IS NULL".
    std::string sql = cat(kActionColumns, " WHERE 1=1");
    sqlite::Params params;
    if (filter) {
        // The placeholders carry no numbers, so each added condition and its parameter must be
        // appended together and in the same order.
        if (filter->status) {
            sql += " AND status = ?";
            params.add(*filter->status);
        }
        if (filter->project_id) {
            sql += " AND project_id = ?";
            params.add(*filter->project_id);
        }
        if (filter->parent_id) {
            sql += " AND parent_id = ?";
            params.add(*filter->parent_id);
        }
        if (filter->focus_date) {
            sql += " AND focus_date = ?";
            params.add(*filter->focus_date);
        }
        // False counts as not given. Together with a project_id the list is empty, since no row
        // can meet both conditions.
        if (filter->no_project.value_or(false))
            sql += " AND project_id IS NULL";
    }
    // Without an explicit parent only top-level actions are listed.
    if (!filter || !filter->parent_id)
        sql += " AND parent_id IS NULL";
    // renumber_list ranks by this same order; if one changes without the other, renumbering would
    // visibly reorder the list.
    sql += " ORDER BY sort_order ASC, created_at DESC";
    return query_json<Action>(c, sql, params);
}

namespace {

// The gap leaves 999 free numbers between neighbours, so a row can be placed between two others
// without touching them.
constexpr std::int64_t kSortStep = 1000;
// Action::sort_order is a 32-bit field, while the sums here are made in 64 bits so that they can
// be compared with the cap before they overflow.
constexpr std::int64_t kSortOrderCap = std::numeric_limits<std::int32_t>::max();

// Gives the list (the children of `parent`, or the top-level actions) the places 0, 1000, 2000
// ... in its order, in one transaction; a list too long for steps of 1000 gets smaller ones.
// The rows' `updated_at` stays: only their numbers change, not what the user wrote.
sqlite::Result<void> renumber_list(sqlite::Connection& c, std::optional<std::int64_t> parent) {
    // Immediate takes the write lock before the count, so no other connection can add rows between
    // counting and renumbering.
    auto tx = KELMORA_TRY(sqlite::Transaction::begin(c, sqlite::Behavior::Immediate));
    auto rows =
        KELMORA_TRY(sqlite::query_row(c, "SELECT COUNT(*) FROM actions WHERE parent_id IS ?1",
                                      sqlite::column<std::int64_t>(0), parent));
    // The + 1 leaves room for one more row and avoids dividing by zero on an empty list. Three
    // rows keep the step of 1000; 3,000,000 rows give 2147483647 / 3000001 = 715.
    auto step = std::clamp<std::int64_t>(kSortOrderCap / (rows + 1), 1, kSortStep);
    // The list's own order, ties as the list shows them (the newer first).
    KELMORA_TRY(sqlite::exec(c,
                             "UPDATE actions SET sort_order = ranked.place * ?2 FROM (SELECT id, "
                             "ROW_NUMBER() OVER (ORDER BY sort_order ASC, created_at DESC, id "
                             "DESC) - 1 AS place FROM actions WHERE parent_id IS ?1) AS ranked "
                             "WHERE actions.id = ranked.id",
                             parent, step));
    return tx.commit();
}

// A new action goes to the end of its list (its siblings, or the top-level actions), where the
// page shows it, one sparse step after the last; the first of a list takes 0. When the step
// would pass the 32-bit cap, the list is renumbered first.
sqlite::Result<std::int64_t> next_sort_order(sqlite::Connection& c,
                                             std::optional<std::int64_t> parent) {
    auto last_of = [&] {
        // `IS` also matches a null parent, which `=` never would, so one statement serves both
        // top-level actions and subtasks. MAX over no rows is null, hence the optional.
        return sqlite::query_row(c, "SELECT MAX(sort_order) FROM actions WHERE parent_id IS ?1",
                                 sqlite::column<std::optional<std::int64_t>>(0), parent);
    };
    auto last = KELMORA_TRY(last_of());
    if (!last)
        return 0;
    // A last place of 5000 gives 6000; 2147483000 would give 2147484000, past the cap, and leads
    // to the renumbering.
    if (*last + kSortStep <= kSortOrderCap)
        return *last + kSortStep;
    KELMORA_TRY(renumber_list(c, parent));
    // The old maximum is stale after the renumbering. With three rows it is now 2000, so the new
    // action gets 3000.
    last = KELMORA_TRY(last_of());
    return std::min(last.value_or(-1) + kSortStep, kSortOrderCap);
}

}  // namespace

Result<Action> create_action(sqlite::Connection& c, const CreateActionInput& input) {
    ActionStatus status = input.status.value_or(ActionStatus::inbox);
    // A project given in the input wins, even when the parent belongs to a different one.
    std::optional<std::int64_t> project = input.project_id;
    if (!project && input.parent_id) {
        // A subtask takes its parent's project; a failed lookup (a missing parent) leaves it
        // without one, and the insert below reports the missing parent.
        auto parent_project =
            sqlite::query_row(c, "SELECT project_id FROM actions WHERE id = ?1",
                              sqlite::column<std::optional<std::int64_t>>(0), *input.parent_id);
        // The value is itself optional: a parent without a project leaves the subtask without one.
        if (parent_project)
            project = *parent_project;
    }
    auto sort_order = KELMORA_TRY(next_sort_order(c, input.parent_id));
    KELMORA_TRY(sqlite::exec(c,
                             "INSERT INTO actions (title, notes, project_id, parent_id, status, "
                             "energy_level, time_estimate, due_date, scheduled_date, sort_order) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                             input.title, input.notes, project, input.parent_id, status,
                             input.energy_level, input.time_estimate, input.due_date,
                             input.scheduled_date, sort_order));
    // Must be read before the log insert below, which would replace it with the id of the log row.
    std::int64_t id = c.last_insert_rowid();
    KELMORA_TRY(sqlite::exec(c,
                             "INSERT INTO action_logs (action_id, log_type, new_value) VALUES (?1, "
                             "'created', ?2)",
                             id, status));
    // Reading the row back fills the fields the insert does not name, such as `created_at`.
    return get_action(c, id);
}

Result<std::vector<Action>> batch_create_actions(sqlite::Connection& c,
                                                 const std::vector<CreateActionInput>& inputs) {
    auto tx = KELMORA_TRY(sqlite::Transaction::begin(c, sqlite::Behavior::Deferred));
    std::vector<Action> created;
    created.reserve(inputs.size());
    // Each creation sees the rows inserted before it, so two inputs for an empty list get the
    // places 0 and 1000. The first failure returns before the commit.
    for (const auto& input : inputs) created.push_back(KELMORA_TRY(create_action(c, input)));
    KELMORA_TRY(tx.commit());
    return created;
}

Result<Action> update_action(sqlite::Connection& c, std::int64_t id,
                             const UpdateActionInput& input) {
    PartialUpdate update("actions", TouchUpdatedAt::Yes);
    update.set_given("title = ?", input.title);
    update.set_given("notes = ?", input.notes);
    // The only field that can be cleared here; for the others null means "leave as it is".
    update.set_patch("project_id = ?", input.project_id);
    update.set_given("energy_level = ?", input.energy_level);
    update.set_given("time_estimate = ?", input.time_estimate);
    update.set_given("due_date = ?", input.due_date);
    update.set_given("scheduled_date = ?", input.scheduled_date);
    update.set_given("sort_order = ?", input.sort_order);
    // Nothing given means no write and no log entry, just the current row.
    if (update.empty())
        return get_action(c, id);
    KELMORA_TRY(update.run(c, id));
    KELMORA_TRY(sqlite::exec(
        c, "INSERT INTO action_logs (action_id, log_type) VALUES (?1, 'updated')", id));
    return get_action(c, id);
}

// image_files_of_tree walks the rows removed here, so a caller that needs the file names must ask
// for them first.
Result<void> delete_action(sqlite::Connection& c, std::int64_t id) {
    // The foreign keys remove the subtree and everything hanging off it.
    return sqlite::exec(c, "DELETE FROM actions WHERE id = ?1", id);
}

}  // namespace kelmora::db::actions
