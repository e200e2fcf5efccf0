#include "commands/progress.hpp"

#include "commands/image_folders.hpp"
#include "util.hpp"

namespace kelmora::commands {

using namespace db::progress;

Result<void> delete_progress(AppHandle app, const AppState& state, std::int64_t id) {
    return with_transaction(state, [&](sqlite::Connection& c) -> Result<void> {
        auto images = KELMORA_TRY(db::progress::list_progress_images(c, id));
        auto dir = KELMORA_TRY(images_dir(app));
        // Rows first: a failed delete must leave the entry with all its files.
        KELMORA_TRY(db::progress::delete_progress(c, id));
        for (const auto& image : images) {
            // A damaged or foreign database must never reach outside the folder.
            if (!check_bare_file_name(image.file_name))
                continue;
            // The entry is gone already; a file that cannot be removed only takes up room.
            (void)remove_file_if_present(dir / image.file_name);
        }
        return {};
    });
}

Result<std::map<std::string, std::optional<ActionProgress>>> get_latest_progress_batch(
    const AppState& state, std::vector<std::int64_t> action_ids) {
    if (action_ids.size() > kLatestProgressBatchMax)
        return std::unexpected(AppError::invalid_input(cat(
            "at most ", kLatestProgressBatchMax, " action ids per call, got ", action_ids.size())));
    auto latest = KELMORA_TRY(with_connection(state, [&](sqlite::Connection& c) {
        return db::progress::latest_progress_of(c, action_ids);
    }));
    std::map<std::string, std::optional<ActionProgress>> answer;
    for (std::int64_t id : action_ids) answer.try_emplace(std::to_string(id));
    for (auto& [action_id, entry] : latest) answer[std::to_string(action_id)] = std::move(entry);
    return answer;
}

}  // namespace kelmora::commands
