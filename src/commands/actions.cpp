/*
 * Wraps two store operations that need more than a plain call: one reshapes a count pair into an
 * array, the other ties row deletion to image removal.
 */
#include "commands/actions.hpp"

#include "commands/images.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace store = db::actions;

Result<std::array<std::int32_t, 2>> count_subtasks(const AppState& state, std::int64_t parent_id) {
    auto counts = with_connection(
        state, [&](sqlite::Connection& c) { return store::count_subtasks(c, parent_id); });
    if (!counts)
        return std::unexpected(std::move(counts.error()));
    return std::array<std::int32_t, 2>{counts->first, counts->second};
}

Result<void> delete_action(AppHandle app, const AppState& state, std::int64_t id) {
    return delete_rows_then_images(
        app, state, [&](sqlite::Connection& c) -> Result<std::vector<std::string>> {
            // The names are read first, since deleting the rows removes what leads to them. If
            // either step fails, no list is returned.
            auto files = KELMORA_TRY(store::image_files_of_tree(c, id));
            KELMORA_TRY(store::delete_action(c, id));
            return files;
        });
}

}  // namespace kelmora::commands
