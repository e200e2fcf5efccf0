/*
 * Stores projects and translates their type and status between column text and enumerations. The
 * two column readers at the top are used by map_project_row, through which both the single read
 * and the lists pass. Creating, updating and archiving each write first and then return the row as
 * get_project finds it. A project's archived state is held twice, as a status and as a flag, and
 * the lists go by the status.
 */
#include "db/projects.hpp"

#include "db/partial_update.hpp"
#include "record.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::sqlite {

Result<db::projects::ProjectType> FromColumn<db::projects::ProjectType>::read(const Statement& s,
                                                                              int i) {
    using db::projects::ProjectType;
    // A column that cannot be read is passed on as an error; only a text that names no type falls
    // back to active.
    auto text = FromColumn<std::string>::read(s, i);
    if (!text)
        return std::unexpected(std::move(text.error()));
    auto type = enum_from_text<ProjectType>(*text);
    return type.value_or(ProjectType::active);
}

Result<db::projects::ProjectStatus> FromColumn<db::projects::ProjectStatus>::read(
    const Statement& s, int i) {
    using db::projects::ProjectStatus;
    // Read as an optional so that NULL can be told from a failed read: the first check below is
    // for the error, the second for NULL.
    auto text = FromColumn<std::optional<std::string>>::read(s, i);
    if (!text)
        return std::unexpected(std::move(text.error()));
    if (!*text)
        return ProjectStatus::active;
    // "on_hold" reads as on_hold, but "On_Hold" matches no name and reads as active.
    return enum_from_text<ProjectStatus>(**text).value_or(ProjectStatus::active);
}

}  // namespace kelmora::sqlite

namespace kelmora::db::projects {

namespace {

// A macro rather than a constant, because only literals join at compile time; the three statements
// below thus need no building at run time.
#define KELMORA_PROJECT_COLUMNS                                                                  \
    "SELECT id, name, project_type, status, color, icon, sort_order, is_archived, description, " \
    "goal, deadline, collection_id, created_at, updated_at FROM projects"

constexpr const char* kSelectById = KELMORA_PROJECT_COLUMNS " WHERE id = ?1";
// Testing the status also leaves out a project created as archived, whose flag keeps its default.
constexpr const char* kListActive =
    KELMORA_PROJECT_COLUMNS " WHERE status != 'archived' ORDER BY sort_order ASC, name ASC";
constexpr const char* kListAll = KELMORA_PROJECT_COLUMNS " ORDER BY sort_order ASC, name ASC";

#undef KELMORA_PROJECT_COLUMNS

}  // namespace

// The positions follow the select list above, so a new column needs a place in both. The type and
// status go through the FromColumn readers.
sqlite::Result<Project> map_project_row(const sqlite::Row& row) {
    Project p;
    p.id = KELMORA_TRY(row.get<std::int64_t>(0));
    p.name = KELMORA_TRY(row.get<std::string>(1));
    p.project_type = KELMORA_TRY(row.get<ProjectType>(2));
    p.status = KELMORA_TRY(row.get<ProjectStatus>(3));
    p.color = KELMORA_TRY(row.get<std::optional<std::string>>(4));
    p.icon = KELMORA_TRY(row.get<std::optional<std::string>>(5));
    p.sort_order = KELMORA_TRY(row.get<std::int32_t>(6));
    // Stored as an integer flag; any value other than 0 counts as archived.
    p.is_archived = KELMORA_TRY(row.get<std::int32_t>(7)) != 0;
    p.description = KELMORA_TRY(row.get<std::optional<std::string>>(8));
    p.goal = KELMORA_TRY(row.get<std::optional<std::string>>(9));
    p.deadline = KELMORA_TRY(row.get<std::optional<std::string>>(10));
    p.collection_id = KELMORA_TRY(row.get<std::optional<std::int64_t>>(11));
    p.created_at = KELMORA_TRY(row.get<std::string>(12));
    p.updated_at = KELMORA_TRY(row.get<std::string>(13));
    return p;
}

Result<Project> get_project(sqlite::Connection& c, std::int64_t id) {
    return sqlite::query_row(c, kSelectById, map_project_row, id);
}

Result<std::vector<Project>> list_projects(sqlite::Connection& c, bool include_archived) {
    return sqlite::query_map(c, include_archived ? kListAll : kListActive, map_project_row);
}

Result<Project> create_project(sqlite::Connection& c, const CreateProjectInput& input) {
    // The type is never taken from the input; `is_archived` keeps its default even for a
    // project created as archived.
    KELMORA_TRY(sqlite::exec(c,
                             "INSERT INTO projects (name, project_type, status, color, icon, "
                             "description, goal, deadline) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                             input.name, ProjectType::active,
                             input.status.value_or(ProjectStatus::active), input.color, input.icon,
                             input.description, input.goal, input.deadline));
    // Brings back what the insert left to the table, such as sort_order and both times.
    return get_project(c, c.last_insert_rowid());
}

Result<Project> archive_project(sqlite::Connection& c, std::int64_t id, bool archived) {
    // Status and flag change in one statement, so neither can be stored without the other. The
    // earlier status is not kept: a project on hold that is archived and then restored comes back
    // as active.
    KELMORA_TRY(sqlite::exec(
        c,
        "UPDATE projects SET status = ?1, is_archived = ?2, updated_at = datetime('now') "
        "WHERE id = ?3",
        archived ? ProjectStatus::archived : ProjectStatus::active, archived, id));
    return get_project(c, id);
}

Result<Project> update_project(sqlite::Connection& c, std::int64_t id,
                               const UpdateProjectInput& input) {
    PartialUpdate update("projects", TouchUpdatedAt::Yes);
    update.set_given("name = ?", input.name);
    if (input.status) {
        // The archive flag always follows the status.
        update.set("status = ?", *input.status);
        // The comparison gives 1 for archived and 0 for any other status, so moving an archived
        // project to completed also clears its flag.
        update.set("is_archived = ?",
                   PartialUpdate::Value(std::int64_t{*input.status == ProjectStatus::archived}));
    }
    update.set_given("color = ?", input.color);
    update.set_given("icon = ?", input.icon);
    update.set_given("sort_order = ?", input.sort_order);
    // These three texts can be emptied again, unlike name, color and icon above, which can only be
    // replaced.
    update.set_given_or_clear("description = ?", input.description);
    update.set_given_or_clear("goal = ?", input.goal);
    update.set_given_or_clear("deadline = ?", input.deadline);
    // A patch tells three cases apart: absent keeps the collection, null removes it and a number
    // sets it.
    update.set_patch("collection_id = ?", input.collection_id);
    // The calls above only collect the changes; the connection first comes into play here.
    KELMORA_TRY(update.run(c, id));
    return get_project(c, id);
}

Result<void> reorder_projects(sqlite::Connection& c,
                              const std::vector<ReorderProjectInput>& items) {
    // The statement takes the new place first and the id second, the reverse of the field order in
    // ReorderProjectInput.
    return reorder_rows(
        c, "UPDATE projects SET sort_order = ?1, updated_at = datetime('now') WHERE id = ?2",
        items);
}

}  // namespace kelmora::db::projects
