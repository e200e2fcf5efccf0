#pragma once
// Files, folders and web addresses linked to an action.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::references {

enum class ReferenceType { file, folder, url };
KELMORA_ENUM(ReferenceType, file, folder, url)

struct ActionReference {
    std::int64_t id = 0;
    std::int64_t action_id = 0;
    ReferenceType ref_type = ReferenceType::file;
    std::string path;
    std::optional<std::string> title;
    std::string created_at;
};
KELMORA_RECORD(ActionReference, id, action_id, ref_type, path, title, created_at)

struct CreateReferenceInput {
    ReferenceType ref_type = ReferenceType::file;
    std::string path;
    std::optional<std::string> title;
};
KELMORA_RECORD(CreateReferenceInput, ref_type, path, title)

// An absent or null title keeps the stored one.
struct UpdateReferenceInput {
    std::optional<std::string> title;
};
KELMORA_RECORD(UpdateReferenceInput, title)

Result<ActionReference> get_reference(sqlite::Connection& c, std::int64_t id);
Result<std::vector<ActionReference>> list_references(sqlite::Connection& c, std::int64_t action_id);
Result<ActionReference> create_reference(sqlite::Connection& c, std::int64_t action_id,
                                         const CreateReferenceInput& input);
Result<ActionReference> update_reference_title(sqlite::Connection& c, std::int64_t id,
                                               const UpdateReferenceInput& input);
// An unknown id deletes nothing and is no error.
Result<void> delete_reference(sqlite::Connection& c, std::int64_t id);

}  // namespace kelmora::db::references

namespace kelmora::sqlite {
// "url" and "folder" read as themselves, every other text as file.
template <>
struct FromColumn<db::references::ReferenceType> {
    static Result<db::references::ReferenceType> read(const Statement& s, int i);
};
}  // namespace kelmora::sqlite
