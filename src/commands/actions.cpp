#include "commands/actions.hpp"

namespace kelmora::commands {

namespace store = db::actions;

Result<std::array<std::int32_t, 2>> count_subtasks(const AppState& state, std::int64_t parent_id) {
    auto counts = with_connection(
        state, [&](sqlite::Connection& c) { return store::count_subtasks(c, parent_id); });
    if (!counts)
        return std::unexpected(std::move(counts.error()));
    return std::array<std::int32_t, 2>{counts->first, counts->second};
}

}  // namespace kelmora::commands
