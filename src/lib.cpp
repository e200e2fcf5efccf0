/*
 * Works out the file paths from the app's data directory, opens the database there and registers
 * the state objects with the shell. The order matters, since each step uses what earlier ones
 * prepared. A failed lookup or database start returns its message before any state is registered.
 */
#include "lib.hpp"

#include <memory>

#include "backup/loop.hpp"
#include "backup/restore.hpp"
#include "backup/scheduler.hpp"
#include "db/mod.hpp"
#include "log.hpp"
#include "state.hpp"
#include "util.hpp"

namespace kelmora {

std::expected<void, std::string> setup_app(shell::AppHandle app) {
    auto data_dir = app->app_data_dir();
    if (!data_dir) return std::unexpected(cat("Failed to get app data dir: ", data_dir.error()));
    // `db_path` stays empty until the fallible lookup below fills it.
    AppPaths paths{*data_dir, *data_dir / "images", *data_dir / "logos", {}};

    auto db_path = db::get_db_path(paths.data_dir);
    if (!db_path) return std::unexpected(db_path.error().text());
    paths.db_path = *db_path;

    // A restore left pending replaces the files before anything opens them.
    backup::execute_pending_restore(paths.data_dir, paths.db_path, paths.images_dir, paths.logos_dir);

    auto conn = db::init_db(paths.db_path);
    if (!conn) return std::unexpected(cat("Failed to initialize database: ", conn.error().text()));

    log::info(kLibTarget, "Running in PRODUCTION mode");
    log::info(kLibTarget, cat("Database initialized at ", paths.db_path.string()));

    // The connection moves into the state here, so `conn` must not be used afterwards.
    app->states().manage(std::make_shared<AppState>(std::move(*conn)));
    auto scheduler = backup::init_backup_state(paths.data_dir);
    app->states().manage(scheduler);
    // Started last, with the database open and both states registered.
    backup::spawn_backup_scheduler(app, scheduler, paths.db_path, paths.images_dir, paths.logos_dir);
    return {};
}

}  // namespace kelmora
