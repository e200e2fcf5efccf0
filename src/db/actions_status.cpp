// Status changes with their side effects, the three daily focus slots and their carry-over.
#include "db/actions.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::actions {

// Each status falls into one of three updates, so the waiting and completion columns change along
// with the status. The row is then logged, and its reminders are switched off if the action is
// finished.
Result<Action> change_action_status(sqlite::Connection& c, std::int64_t id,
                                    const ChangeStatusInput& input) {
    // Supplies the old status for the log, and ends the call for an unknown id, which the updates
    // below would accept by changing no row.
    auto before = KELMORA_TRY(get_action(c, id));
    switch (input.status) {
        // A repeated change to waiting starts `waiting_since` anew, and an input without a person
        // writes NULL over the earlier one.
        case ActionStatus::waiting:
            KELMORA_TRY(
                sqlite::exec(c,
                             "UPDATE actions SET status = ?1, waiting_for_person_id = ?2, "
                             "waiting_since = datetime('now'), updated_at = datetime('now') "
                             "WHERE id = ?3",
                             input.status, input.waiting_for_person_id, id));
            break;
        case ActionStatus::done:
            KELMORA_TRY(
                sqlite::exec(c,
                             "UPDATE actions SET status = ?1, completed_at = datetime('now'), "
                             "updated_at = datetime('now') WHERE id = ?2",
                             input.status, id));
            break;
        // Every other status, dropped included, wipes the completion time and the waiting columns,
        // so a reopened action does not keep the time of its earlier completion.
        default:
            KELMORA_TRY(sqlite::exec(c,
                                     "UPDATE actions SET status = ?1, completed_at = NULL, "
                                     "waiting_for_person_id = NULL, waiting_since = NULL, "
                                     "updated_at = datetime('now') WHERE id = ?2",
                                     input.status, id));
            break;
    }
    // Written without comparing the two values: setting ready on a ready action still adds a row,
    // with ready as both old and new value.
    KELMORA_TRY(sqlite::exec(c,
                             "INSERT INTO action_logs (action_id, log_type, old_value, new_value) "
                             "VALUES (?1, 'status_changed', ?2, ?3)",
                             id, before.status, input.status));
    // A finished action must not remind any more.
    if (input.status == ActionStatus::done || input.status == ActionStatus::dropped)
        KELMORA_TRY(sqlite::exec(
            c, "UPDATE reminders SET is_active = 0 WHERE action_id = ?1 AND is_active = 1", id));
    return get_action(c, id);
}

// Goes through change_action_status, so the log row and the clearing of the waiting and completion
// columns come with it.
Result<Action> return_action_to_inbox(sqlite::Connection& c, std::int64_t id) {
    auto moved =
        KELMORA_TRY(change_action_status(c, id, ChangeStatusInput{ActionStatus::inbox, {}}));
    // A subtask keeps its project even in the inbox; only a top-level action is detached. One that
    // has no project needs no second update and gets no 'updated' log row.
    if (!moved.parent_id && moved.project_id) {
        KELMORA_TRY(sqlite::exec(
            c, "UPDATE actions SET project_id = NULL, updated_at = datetime('now') WHERE id = ?1",
            id));
        KELMORA_TRY(sqlite::exec(
            c, "INSERT INTO action_logs (action_id, log_type) VALUES (?1, 'updated')", id));
        // Read again, because `moved` was fetched while the project was still set.
        moved = KELMORA_TRY(get_action(c, id));
    }
    return moved;
}

Result<Action> set_focus_slot(sqlite::Connection& c, std::int64_t id,
                              const SetFocusSlotInput& input) {
    // Checked first so that a call for a missing action does not free another action's slot.
    KELMORA_TRY(get_action(c, id));
    // A slot is the pair of number and date. If action 7 holds slot 2 for a day and action 9 is
    // given it, action 7 loses both columns; whoever holds slot 2 on another day keeps it.
    KELMORA_TRY(sqlite::exec(c,
                             "UPDATE actions SET focus_slot = NULL, focus_date = NULL, "
                             "updated_at = datetime('now') "
                             "WHERE focus_slot = ?1 AND focus_date = ?2 AND id != ?3",
                             input.slot, input.date, id));
    // An action has one pair of columns, so moving it from slot 1 to slot 3 gives up slot 1
    // without a further update.
    KELMORA_TRY(sqlite::exec(c,
                             "UPDATE actions SET focus_slot = ?1, focus_date = ?2, "
                             "updated_at = datetime('now') WHERE id = ?3",
                             input.slot, input.date, id));
    return get_action(c, id);
}

// Needs no check beforehand: for an unknown id the update changes nothing, and the read after it
// reports the error.
Result<Action> clear_focus_slot(sqlite::Connection& c, std::int64_t id) {
    KELMORA_TRY(sqlite::exec(c,
                             "UPDATE actions SET focus_slot = NULL, focus_date = NULL, "
                             "updated_at = datetime('now') WHERE id = ?1",
                             id));
    return get_action(c, id);
}

// Only the date moves; the slot number stays. With slot 1 taken today, yesterday's open action in
// slot 1 stays on its old date while the one in slot 2 comes over. The subquery has to leave out
// NULL slots, since NOT IN against a list holding a NULL is never true.
Result<std::vector<Action>> carry_over_focus_actions(sqlite::Connection& c,
                                                     std::string_view today) {
    // The slots held on `today` are taken once, before any row moves, so actions moved together
    // may end up sharing a slot.
    KELMORA_TRY(sqlite::exec(c,
                             "UPDATE actions SET focus_date = ?1, updated_at = datetime('now') "
                             "WHERE focus_slot IS NOT NULL "
                             "AND focus_date IS NOT NULL "
                             "AND focus_date < ?1 "
                             "AND status NOT IN ('done', 'dropped') "
                             "AND focus_slot NOT IN ("
                             "SELECT focus_slot FROM actions "
                             "WHERE focus_date = ?1 AND focus_slot IS NOT NULL"
                             ")",
                             today));
    // Returns all that holds a slot today, including actions that were there before and finished
    // ones, not just those moved above.
    return sqlite::query_map(
        c, cat(kActionColumns, " WHERE focus_date = ?1 AND focus_slot IS NOT NULL"), map_action_row,
        today);
}

}  // namespace kelmora::db::actions
