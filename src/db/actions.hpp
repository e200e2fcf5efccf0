#pragma once
// Actions: the record, its enumerations and inputs, and the store on the `actions`,
// `action_logs` and `action_notes_images` tables.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "json/writer.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::actions {

enum class ActionStatus { inbox, ready, doing, blocked, waiting, done, dropped };
KELMORA_ENUM(ActionStatus, inbox, ready, doing, blocked, waiting, done, dropped)

enum class EnergyLevel { high, medium, low };
KELMORA_ENUM(EnergyLevel, high, medium, low)

enum class FocusSlot { mit1, mit2, mit3 };
KELMORA_ENUM(FocusSlot, mit1, mit2, mit3)

// The texts of the enumerations, as stored and as sent.
std::string_view text_of(ActionStatus status);
std::string_view text_of(EnergyLevel level);
std::string_view text_of(FocusSlot slot);

// Column texts are read leniently: anything but an exact text gives none.
std::optional<ActionStatus> parse_action_status(std::string_view text);
std::optional<EnergyLevel> parse_energy_level(std::string_view text);
std::optional<FocusSlot> parse_focus_slot(std::string_view text);

struct Action {
    std::int64_t id = 0;
    std::string title;
    std::optional<std::string> notes;
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> parent_id;
    ActionStatus status = ActionStatus::inbox;
    std::optional<EnergyLevel> energy_level;
    std::optional<std::int32_t> time_estimate;
    std::optional<std::string> due_date;
    std::optional<std::string> scheduled_date;
    std::optional<std::string> completed_at;
    std::optional<std::int64_t> waiting_for_person_id;
    std::optional<std::string> waiting_since;
    std::optional<FocusSlot> focus_slot;
    std::optional<std::string> focus_date;
    std::int32_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
};
KELMORA_RECORD(Action, id, title, notes, project_id, parent_id, status, energy_level, time_estimate,
               due_date, scheduled_date, completed_at, waiting_for_person_id, waiting_since,
               focus_slot, focus_date, sort_order, created_at, updated_at)

struct CreateActionInput {
    std::string title;
    std::optional<std::string> notes;
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> parent_id;
    std::optional<ActionStatus> status;
    std::optional<EnergyLevel> energy_level;
    std::optional<std::int32_t> time_estimate;
    std::optional<std::string> due_date;
    std::optional<std::string> scheduled_date;
};
KELMORA_RECORD(CreateActionInput, title, notes, project_id, parent_id, status, energy_level,
               time_estimate, due_date, scheduled_date)

// Every field optional; null means not given, except that an object's null `project_id` takes
// the project away (the array form, which gives every field, keeps it).
struct UpdateActionInput {
    std::optional<std::string> title;
    std::optional<std::string> notes;
    KeyedPatch<std::int64_t> project_id;
    std::optional<EnergyLevel> energy_level;
    std::optional<std::int32_t> time_estimate;
    std::optional<std::string> due_date;
    std::optional<std::string> scheduled_date;
    std::optional<std::int32_t> sort_order;
};
KELMORA_RECORD(UpdateActionInput, title, notes, project_id, energy_level, time_estimate, due_date,
               scheduled_date, sort_order)

struct ChangeStatusInput {
    ActionStatus status = ActionStatus::inbox;
    std::optional<std::int64_t> waiting_for_person_id;  // used only for waiting
};
KELMORA_RECORD(ChangeStatusInput, status, waiting_for_person_id)

struct SetFocusSlotInput {
    FocusSlot slot = FocusSlot::mit1;
    std::string date;
};
KELMORA_RECORD(SetFocusSlotInput, slot, date)

struct ListActionsFilter {
    std::optional<ActionStatus> status;
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> parent_id;
    std::optional<std::string> focus_date;
    std::optional<bool> no_project;  // only true has an effect
};
KELMORA_RECORD(ListActionsFilter, status, project_id, parent_id, focus_date, no_project)

// One item of a reorder: the row and its new place.
struct ReorderActionInput {
    std::int64_t id = 0;
    SortOrder sort_order;
};
KELMORA_RECORD(ReorderActionInput, id, sort_order)

struct ActionNotesImage {
    std::int64_t id = 0;
    std::int64_t action_id = 0;
    std::string file_name;
    std::optional<std::string> original_name;
    std::string created_at;
};
KELMORA_RECORD(ActionNotesImage, id, action_id, file_name, original_name, created_at)

// The 18 action columns in field order, for every SELECT that returns actions.
inline constexpr std::string_view kActionColumns =
    "SELECT id, title, notes, project_id, parent_id, status, energy_level, time_estimate, "
    "due_date, scheduled_date, completed_at, waiting_for_person_id, waiting_since, focus_slot, "
    "focus_date, sort_order, created_at, updated_at FROM actions";

// One row of the action columns; the first column that cannot be read fails it.
sqlite::Result<Action> map_action_row(const sqlite::Row& row);

// ---- Store (actions.cpp) ---------------------------------------------------------------------

Result<Action> get_action(sqlite::Connection& c, std::int64_t id);
Result<json::JsonArray<Action>> list_actions(sqlite::Connection& c,
                                             const std::optional<ListActionsFilter>& filter);
Result<Action> create_action(sqlite::Connection& c, const CreateActionInput& input);
Result<std::vector<Action>> batch_create_actions(sqlite::Connection& c,
                                                 const std::vector<CreateActionInput>& inputs);
Result<Action> update_action(sqlite::Connection& c, std::int64_t id,
                             const UpdateActionInput& input);
Result<void> delete_action(sqlite::Connection& c, std::int64_t id);

// ---- Subtasks and order (actions_subtasks.cpp) ---------------------------------------------

Result<json::JsonArray<Action>> list_subtasks(sqlite::Connection& c, std::int64_t parent_id);
// (total, done) of the direct children.
Result<std::pair<std::int32_t, std::int32_t>> count_subtasks(sqlite::Connection& c,
                                                             std::int64_t parent_id);
Result<json::JsonArray<Action>> list_all_subtasks(sqlite::Connection& c);
Result<void> reorder_actions(sqlite::Connection& c, const std::vector<ReorderActionInput>& items);

// ---- Status, focus slots and carry-over (actions_status.cpp) -------------------------------

Result<Action> change_action_status(sqlite::Connection& c, std::int64_t id,
                                    const ChangeStatusInput& input);
// Back to the inbox, which holds the actions without a project: the status change and, for a
// top-level action, leaving its project, as one write (a failure of either leaves both undone).
Result<Action> return_action_to_inbox(sqlite::Connection& c, std::int64_t id);
Result<Action> set_focus_slot(sqlite::Connection& c, std::int64_t id,
                              const SetFocusSlotInput& input);
Result<Action> clear_focus_slot(sqlite::Connection& c, std::int64_t id);
Result<std::vector<Action>> carry_over_focus_actions(sqlite::Connection& c, std::string_view today);

// ---- Notes images (actions_notes_images.cpp) ------------------------------------------------

Result<std::vector<ActionNotesImage>> list_notes_images(sqlite::Connection& c,
                                                        std::int64_t action_id);
Result<ActionNotesImage> add_notes_image(sqlite::Connection& c, std::int64_t action_id,
                                         std::string_view file_name,
                                         const std::optional<std::string>& original_name);
Result<void> delete_notes_image(sqlite::Connection& c, std::int64_t id);
// The image files (notes and progress) of the action and of every action under it.
Result<std::vector<std::string>> image_files_of_tree(sqlite::Connection& c, std::int64_t id);
// Those of `names` that no notes or progress image row names.
Result<std::vector<std::string>> files_named_by_no_row(sqlite::Connection& c,
                                                       const std::vector<std::string>& names);

}  // namespace kelmora::db::actions
