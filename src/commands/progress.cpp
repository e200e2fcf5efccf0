/*
 * Deletes progress entries along with their image files, and answers the latest entries for a
 * batch of actions.
 */
#include "commands/progress.hpp"

#include "commands/images.hpp"
#include "util.hpp"

namespace kelmora::commands {

using namespace db::progress;

Result<void> delete_progress(AppHandle app, const AppState& state, std::int64_t id) {
    return delete_rows_then_images(
        app, state, [&](sqlite::Connection& c) -> Result<std::vector<std::string>> {
            // The names must be read before the delete, while the image rows can still be found by
            // this entry's id.
            auto images = KELMORA_TRY(db::progress::list_progress_images(c, id));
            KELMORA_TRY(db::progress::delete_progress(c, id));
            std::vector<std::string> files;
            for (auto& image : images) files.push_back(std::move(image.file_name));
            return files;
        });
}

Result<std::map<std::string, std::optional<ActionProgress>>> get_latest_progress_batch(
    const AppState& state, std::vector<std::int64_t> action_ids) {
    // Repeated ids count too: 501 copies of one id are refused.
    if (action_ids.size() > kLatestProgressBatchMax)
        return std::unexpected(AppError::invalid_input(cat(
            "at most ", kLatestProgressBatchMax, " action ids per call, got ", action_ids.size())));
    auto latest = KELMORA_TRY(with_connection(state, [&](sqlite::Connection& c) {
        return db::progress::latest_progress_of(c, action_ids);
    }));
    std::map<std::string, std::optional<ActionProgress>> answer;
    // Null is set for each asked id first, then found entries overwrite it. Ids 3, 5, 3 with an
    // entry only for 5 give "3": null and "5": that entry.
    for (std::int64_t id : action_ids) answer.try_emplace(std::to_string(id));
    for (auto& [action_id, entry] : latest) answer[std::to_string(action_id)] = std::move(entry);
    return answer;
}

}  // namespace kelmora::commands
