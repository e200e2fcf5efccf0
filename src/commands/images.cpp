/*
 * Ties image files on disk to the database rows that name them. An upload settles a name, writes
 * the file, adds the row in a transaction and passes both to keep_file_with_row. A delete runs the
 * other way: the rows go first, the same transaction picks out the names no row uses any more, and
 * the files go after the commit. The public commands for the two kinds of image supply just the
 * database function; the steps and their order are set in the shared helpers.
 */
#include "commands/images.hpp"

#include <filesystem>
#include <type_traits>

#include "commands/image_folders.hpp"
#include "log.hpp"
#include "util.hpp"

namespace kelmora::commands {
namespace {

// `add_row(c, file_name)` stores the row that names the new file.
template <class AddRow>
auto upload_image(const AppHandle& app, const AppState& state,
                  const std::vector<std::uint8_t>& image_data,
                  const std::optional<std::string>& original_name, const AddRow& add_row)
    -> std::invoke_result_t<const AddRow&, sqlite::Connection&, const std::string&> {
    // Folder and name are settled before write_file and the database are reached, so an error in
    // either step leaves no new file and no row.
    auto dir = KELMORA_TRY(images_dir(app));
    auto file_name = KELMORA_TRY(new_image_file_name(original_name));
    KELMORA_TRY(write_file(dir / file_name, image_data));
    // The result is held rather than unwrapped with KELMORA_TRY: returning early on a failed row
    // would skip keep_file_with_row, and the file just written would stay behind without a row.
    auto row =
        with_transaction(state, [&](sqlite::Connection& c) { return add_row(c, file_name); });
    return keep_file_with_row(std::move(row), dir / file_name);
}

Result<void> delete_image(const AppHandle& app, const AppState& state, std::int64_t id,
                          const std::string& file_name,
                          Result<void> (*delete_row)(sqlite::Connection&, std::int64_t)) {
    // Checked before the transaction starts, so a refused name leaves the row in place too.
    KELMORA_TRY(check_bare_file_name(file_name));
    return delete_rows_then_images(
        app, state, [&](sqlite::Connection& c) -> Result<std::vector<std::string>> {
            KELMORA_TRY(delete_row(c, id));
            // This is the caller's name, not one read from the row. If rows 7 and 9 both name
            // "a.png", deleting 7 with that name leaves the file, since row 9 still names it.
            return std::vector<std::string>{file_name};
        });
}

}  // namespace

Result<db::actions::ActionNotesImage> upload_action_notes_image(
    AppHandle app, const AppState& state, std::int64_t action_id,
    std::vector<std::uint8_t> image_data, std::optional<std::string> original_name) {
    return upload_image(app, state, image_data, original_name,
                        [&](sqlite::Connection& c, const std::string& file_name) {
                            return db::actions::add_notes_image(c, action_id, file_name,
                                                                original_name);
                        });
}

Result<db::progress::ProgressImage> upload_progress_image(
    AppHandle app, const AppState& state, std::int64_t progress_id,
    std::vector<std::uint8_t> image_data, std::optional<std::string> original_name) {
    return upload_image(app, state, image_data, original_name,
                        [&](sqlite::Connection& c, const std::string& file_name) {
                            return db::progress::add_progress_image(c, progress_id, file_name,
                                                                    original_name);
                        });
}

Result<void> delete_action_notes_image(AppHandle app, const AppState& state, std::int64_t id,
                                       std::string file_name) {
    return delete_image(app, state, id, file_name, &db::actions::delete_notes_image);
}

Result<void> delete_progress_image(AppHandle app, const AppState& state, std::int64_t id,
                                   std::string file_name) {
    return delete_image(app, state, id, file_name, &db::progress::delete_progress_image);
}

Result<void> delete_rows_then_images(
    const AppHandle& app, const AppState& state,
    const std::function<Result<std::vector<std::string>>(sqlite::Connection&)>& delete_rows) {
    auto dir = KELMORA_TRY(images_dir(app));
    // The question which files are unnamed is asked after the delete and in the same transaction,
    // so the rows just deleted no longer count as users of a file.
    auto released = KELMORA_TRY(
        with_transaction(state, [&](sqlite::Connection& c) -> Result<std::vector<std::string>> {
            auto files = KELMORA_TRY(delete_rows(c));
            return db::actions::files_named_by_no_row(c, files);
        }));
    for (const auto& name : released) {
        // A damaged or foreign database must never reach outside the folder.
        if (!check_bare_file_name(name))
            continue;
        // The rows are gone already; a file that cannot be removed only takes up room.
        if (auto removed = remove_file_if_present(dir / name); !removed)
            log::error(kImagesLogTarget,
                       cat("Failed to remove image file ", name, ": ", removed.error().text()));
    }
    return {};
}

Result<std::string> get_image_path(AppHandle app, std::string file_name) {
    // Joining an absolute path with `/` would replace the folder altogether, so the name must pass
    // this check before it is joined.
    KELMORA_TRY(check_bare_file_name(file_name));
    auto dir = KELMORA_TRY(images_dir(app));
    return path_text(dir / file_name);
}

}  // namespace kelmora::commands
