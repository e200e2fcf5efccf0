/*
 * Handles the image files beside a progress entry: storing one with its row, deleting both, and
 * answering a file's path. Names given by the caller pass check_bare_file_name before they are
 * joined to the folder, while an upload makes a new name itself.
 */
#include "commands/image_folders.hpp"
#include "commands/progress.hpp"
#include "util.hpp"

namespace kelmora::commands {

using namespace db::progress;

Result<ProgressImage> upload_progress_image(AppHandle app, const AppState& state,
                                            std::int64_t progress_id,
                                            std::vector<std::uint8_t> image_data,
                                            std::optional<std::string> original_name) {
    auto dir = KELMORA_TRY(images_dir(app));
    auto file_name = KELMORA_TRY(new_image_file_name(original_name));
    KELMORA_TRY(write_file(dir / file_name, image_data));
    // The file is already written at this point, so a row that is stored names a finished file.
    return with_transaction(state, [&](sqlite::Connection& c) {
        return db::progress::add_progress_image(c, progress_id, file_name, original_name);
    });
}

Result<void> delete_progress_image(AppHandle app, const AppState& state, std::int64_t id,
                                   std::string file_name) {
    KELMORA_TRY(check_bare_file_name(file_name));
    auto dir = KELMORA_TRY(images_dir(app));
    // The file goes before the row; an error here returns before the transaction, and the row is
    // kept.
    KELMORA_TRY(remove_file_if_present(dir / file_name));
    return with_transaction(
        state, [&](sqlite::Connection& c) { return db::progress::delete_progress_image(c, id); });
}

Result<std::string> get_image_path(AppHandle app, std::string file_name) {
    KELMORA_TRY(check_bare_file_name(file_name));
    auto dir = KELMORA_TRY(images_dir(app));
    return (dir / file_name).string();
}

}  // namespace kelmora::commands
