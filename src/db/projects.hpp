#pragma once
// Projects: the record, its two enumerations, the inputs of the page and the store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/enum.hpp>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::projects {

// The older classification; every project made by the program is active.
enum class ProjectType { inbox, active, someday, reference };
KELMORA_ENUM(ProjectType, inbox, active, someday, reference)

enum class ProjectStatus { pending, active, on_hold, completed, archived };
KELMORA_ENUM(ProjectStatus, pending, active, on_hold, completed, archived)

struct Project {
    std::int64_t id = 0;
    std::string name;
    ProjectType project_type = ProjectType::active;
    ProjectStatus status = ProjectStatus::active;
    std::optional<std::string> color;
    std::optional<std::string> icon;  // an emoji, or "image:" and a logo file name
    std::int32_t sort_order = 0;
    bool is_archived = false;
    std::optional<std::string> description;
    std::optional<std::string> goal;
    std::optional<std::string> deadline;
    std::optional<std::int64_t> collection_id;
    std::string created_at;
    std::string updated_at;
};
KELMORA_RECORD(Project, id, name, project_type, status, color, icon, sort_order, is_archived,
               description, goal, deadline, collection_id, created_at, updated_at)

struct CreateProjectInput {
    std::string name;
    std::optional<ProjectStatus> status;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::optional<std::string> description;
    std::optional<std::string> goal;
    std::optional<std::string> deadline;
};
KELMORA_RECORD(CreateProjectInput, name, status, color, icon, description, goal, deadline)

// Every field may be absent; null counts as absent except for `collection_id`, where null takes
// the project out of its collection.
struct UpdateProjectInput {
    std::optional<std::string> name;
    std::optional<ProjectStatus> status;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::optional<std::int32_t> sort_order;
    std::optional<std::string> description;  // the empty text clears
    std::optional<std::string> goal;         // the empty text clears
    std::optional<std::string> deadline;     // the empty text clears
    Patch<std::int64_t> collection_id;
};
KELMORA_RECORD(UpdateProjectInput, name, status, color, icon, sort_order, description, goal,
               deadline, collection_id)

// One item of a reorder: the row and its new place.
struct ReorderProjectInput {
    std::int64_t id = 0;
    SortOrder sort_order;
};
KELMORA_RECORD(ReorderProjectInput, id, sort_order)

// Maps the 14 columns of a project row in field order.
sqlite::Result<Project> map_project_row(const sqlite::Row& row);

Result<Project> get_project(sqlite::Connection& c, std::int64_t id);
Result<std::vector<Project>> list_projects(sqlite::Connection& c, bool include_archived);
Result<Project> create_project(sqlite::Connection& c, const CreateProjectInput& input);
Result<Project> update_project(sqlite::Connection& c, std::int64_t id,
                               const UpdateProjectInput& input);
// Archiving sets the status "archived", restoring sets "active"; the updated row.
Result<Project> archive_project(sqlite::Connection& c, std::int64_t id, bool archived);
Result<void> reorder_projects(sqlite::Connection& c, const std::vector<ReorderProjectInput>& items);

}  // namespace kelmora::db::projects

namespace kelmora::sqlite {

// Column texts are read leniently: anything but the other three types reads as active.
template <>
struct FromColumn<db::projects::ProjectType> {
    static Result<db::projects::ProjectType> read(const Statement& s, int i);
};

// NULL and unknown texts (letter case included) read as active.
template <>
struct FromColumn<db::projects::ProjectStatus> {
    static Result<db::projects::ProjectStatus> read(const Statement& s, int i);
};

}  // namespace kelmora::sqlite
