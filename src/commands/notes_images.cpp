/*
 * Stores and deletes the images beside an action's notes, each as a file and a row. An upload
 * writes the file and then adds the row; a delete removes the file and then the row.
 */
#include "commands/notes_images.hpp"

#include "commands/image_folders.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace store = db::actions;

Result<store::ActionNotesImage> upload_action_notes_image(
    AppHandle app, const AppState& state, std::int64_t action_id,
    std::vector<std::uint8_t> image_data, std::optional<std::string> original_name) {
    auto dir = KELMORA_TRY(images_dir(app));
    auto file_name = KELMORA_TRY(new_image_file_name(original_name));
    KELMORA_TRY(write_file(dir / file_name, image_data));
    auto row = with_transaction(state, [&](sqlite::Connection& c) {
        return store::add_notes_image(c, action_id, file_name, original_name);
    });
    // The row's result goes in whole, error included, together with the path of its file.
    return keep_file_with_row(std::move(row), dir / file_name);
}

Result<void> delete_action_notes_image(AppHandle app, const AppState& state, std::int64_t id,
                                       std::string file_name) {
    KELMORA_TRY(check_bare_file_name(file_name));
    auto dir = KELMORA_TRY(images_dir(app));
    // A failed removal returns here, before the transaction, so the row still stands.
    KELMORA_TRY(remove_file_if_present(dir / file_name));
    return with_transaction(
        state, [&](sqlite::Connection& c) { return store::delete_notes_image(c, id); });
}

}  // namespace kelmora::commands
