#pragma once
// Why an action cannot go on. Blockers go with their action; none is ever deleted on its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::blockers {

enum class BlockerType { action, external, time, resource, decision };
KELMORA_ENUM(BlockerType, action, external, time, resource, decision)

struct Blocker {
    std::int64_t id = 0;
    std::int64_t action_id = 0;
    BlockerType blocker_type = BlockerType::external;
    std::string description;
    std::optional<std::int64_t> blocking_action_id;
    std::optional<std::string> expected_resolve_date;
    std::optional<std::string> resolved_at;
    std::string created_at;
    std::string updated_at;
};
KELMORA_RECORD(Blocker, id, action_id, blocker_type, description, blocking_action_id,
               expected_resolve_date, resolved_at, created_at, updated_at)

struct CreateBlockerInput {
    std::int64_t action_id = 0;
    BlockerType blocker_type = BlockerType::external;
    std::string description;
    std::optional<std::int64_t> blocking_action_id;
    std::optional<std::string> expected_resolve_date;
};
KELMORA_RECORD(CreateBlockerInput, action_id, blocker_type, description, blocking_action_id,
               expected_resolve_date)

// Absent and null both keep the column.
struct UpdateBlockerInput {
    std::optional<BlockerType> blocker_type;
    std::optional<std::string> description;
    std::optional<std::int64_t> blocking_action_id;
    std::optional<std::string> expected_resolve_date;
};
KELMORA_RECORD(UpdateBlockerInput, blocker_type, description, blocking_action_id,
               expected_resolve_date)

Result<Blocker> get_blocker(sqlite::Connection& c, std::int64_t id);
Result<Blocker> create_blocker(sqlite::Connection& c, const CreateBlockerInput& input);
Result<Blocker> update_blocker(sqlite::Connection& c, std::int64_t id,
                               const UpdateBlockerInput& input);
Result<std::vector<Blocker>> list_blockers_for_action(sqlite::Connection& c,
                                                      std::int64_t action_id);
// Stamps resolved_at with the current time, also when it was resolved before.
Result<Blocker> resolve_blocker(sqlite::Connection& c, std::int64_t id);

}  // namespace kelmora::db::blockers

namespace kelmora::sqlite {
// A text the table's CHECK would refuse reads as "external".
template <>
struct FromColumn<db::blockers::BlockerType> {
    static Result<db::blockers::BlockerType> read(const Statement& s, int i);
};
}  // namespace kelmora::sqlite
