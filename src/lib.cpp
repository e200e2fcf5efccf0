#include "lib.hpp"

#include <memory>

#include "db/mod.hpp"
#include "log.hpp"
#include "reminder_scheduler.hpp"
#include "state.hpp"
#include "util.hpp"

namespace kelmora {

std::expected<void, std::string> setup_app(shell::AppHandle app) {
    auto data_dir = app->app_data_dir();
    if (!data_dir) return std::unexpected(cat("Failed to get app data dir: ", data_dir.error()));
    AppPaths paths{*data_dir, *data_dir / "images", *data_dir / "logos", {}};

    auto db_path = db::get_db_path(paths.data_dir);
    if (!db_path) return std::unexpected(db_path.error().text());
    paths.db_path = *db_path;

    auto conn = db::init_db(paths.db_path);
    if (!conn) return std::unexpected(cat("Failed to initialize database: ", conn.error().text()));

    log::info(kLibTarget, "Running in PRODUCTION mode");
    log::info(kLibTarget, cat("Database initialized at ", paths.db_path.string()));

    app->states().manage(std::make_shared<AppState>(std::move(*conn)));
    // The loop's first pass comes at once and needs AppState.
    start_reminder_scheduler(app);
    return {};
}

}  // namespace kelmora
