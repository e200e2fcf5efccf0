#include "app.hpp"

#include <cstdio>
#include <memory>

#include "backup/loop.hpp"
#include "backup/restore.hpp"
#include "backup/scheduler.hpp"
#include "command_table.hpp"
#include "data_paths.hpp"
#include "event_table.hpp"
#include "db/database.hpp"
#include "log.hpp"
#include "reminders/loop.hpp"
#include "runtime.hpp"
#include "shell/app_context.hpp"
#include "shell/desktop.hpp"
#include "shell/icons.hpp"
#include "shell/painting.hpp"
#include "shell/plugins/analytics.hpp"
#include "shell/plugins/plugins.hpp"
#include "shell/plugins/store.hpp"
#include "shell/plugins/updater.hpp"
#include "shell/process_image.hpp"
#include "state.hpp"
#include "util.hpp"

namespace kelmora {

namespace {

std::expected<void, std::string> build_tray(AppHandle app) {
    shell::TrayMenu menu;
    menu.icon_svg = shell::tray_glyph_svg();
    menu.items = {
        {"capture", "Quick Capture (Ctrl+N)"},
        {"", ""},
        {"show", "Show Window"},
        {"quit", "Quit"},
    };
    menu.on_select = [weak = app.weak()](std::string_view id) {
        if (auto shell = weak.lock())
            handle_tray_menu_event(AppHandle(std::move(shell)), id);
    };
    return app->build_tray(std::move(menu));
}

}  // namespace

std::expected<void, std::string> setup_app(AppHandle app) {
    auto data_dir = app->app_data_dir();
    if (!data_dir)
        return std::unexpected(cat("Failed to get app data dir: ", data_dir.error()));
    auto paths = DataPaths::under(*data_dir);
    if (auto made = db::create_data_dir(paths.data_dir); !made)
        return std::unexpected(made.error().text());
    if (auto writable = db::check_writable(paths.data_dir, paths.db_file); !writable)
        return std::unexpected(writable.error().text());

    // A restore left pending replaces the files before anything opens them; a restored database
    // that does not open gives way to the previous data. A failed restore is told to the page.
    auto restore_notice = std::make_shared<backup::RestoreNotice>();
    auto conn = backup::restore_and_open(paths, &db::init_db, *restore_notice);
    if (!conn)
        return std::unexpected(cat("Failed to initialize database: ", conn.error().text()));
    if (auto writable = db::check_writable(*conn, paths.db_file); !writable)
        return std::unexpected(writable.error().text());

    log::info(kLibTarget, "Running in PRODUCTION mode");
    log::info(kLibTarget, cat("Database initialized at ", paths.db_file.string()));

    app->states().manage(std::make_shared<AppState>(std::move(*conn)));
    app->states().manage(restore_notice);
    auto scheduler = backup::init_backup_state(paths.data_dir);
    app->states().manage(scheduler);
    backup::spawn_backup_scheduler(app, scheduler, paths);

    // The loop's first pass comes at once and needs AppState.
    reminders::start_reminder_scheduler(app);

    // The tray comes last.
    if (auto ok = build_tray(app); !ok)
        return std::unexpected(ok.error());
    return {};
}

void handle_tray_menu_event(AppHandle app, std::string_view id) {
    if (id == "quit") {
        app->exit(0);
    } else if (id == "show") {
        app->show_and_focus_main_window();
    } else if (id == "capture") {
        open_quick_capture(app);
    }
}

void open_quick_capture(AppHandle app) {
    // As emit_event, for a page that may still be loading: it gets the event once it listens.
    if (app->show_and_focus_main_window())
        app->emit_when_listened(events::kOpenQuickCapture.name, json::to_json(Unit{}));
}

std::vector<std::unique_ptr<shell::Plugin>> builtin_plugins() {
    std::vector<std::unique_ptr<shell::Plugin>> p;
    p.push_back(
        shell::plugins::make_analytics_plugin(shell::plugins::configured_analytics_settings()));
    p.push_back(shell::plugins::make_notification_plugin());
    p.push_back(shell::plugins::make_dialog_plugin());
    p.push_back(shell::plugins::make_store_plugin());
    p.push_back(shell::plugins::make_updater_plugin(shell::plugins::configured_updater_settings()));
    p.push_back(shell::plugins::make_process_plugin());
    p.push_back(shell::plugins::make_os_plugin());
    // The shell's own modules the page reaches as plugins.
    p.push_back(shell::plugins::make_event_plugin());
    p.push_back(shell::plugins::make_window_plugin());
    p.push_back(shell::plugins::make_app_plugin());
    return p;
}

namespace {

// The exit codes (README, "Exit codes"): an unknown argument, no display, an abnormal end
// (the data folder or the database unusable among them).
constexpr int kUsage = 2;
constexpr int kNoDisplay = 1;
constexpr int kFatal = 101;

int fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kFatal;
}

}  // namespace

int run(std::span<char* const> args) {
    // What the command line asks for needs neither a display nor the data.
    auto line = shell::parse_command_line(args);
    switch (line.action) {
        case shell::CommandLine::Action::help:
            std::fputs(shell::usage_text(), stdout);
            return 0;
        case shell::CommandLine::Action::version:
            std::printf("kelmora %s\n", KELMORA_VERSION);
            return 0;
        case shell::CommandLine::Action::unknown:
            std::fprintf(stderr, "kelmora: unknown option '%s'\n%s", line.unknown.c_str(),
                         shell::usage_text());
            return kUsage;
        case shell::CommandLine::Action::run:
            break;
    }
    try {
        // Before anything can replace the executable (an update), remember how we were started.
        (void)shell::process_image();
        // The web process reads its painting choice from the environment: set it while this is
        // the only thread. The view's settings follow the same choice.
        line.options.painting = shell::choose_painting();
        auto runtime = Runtime::build();
        if (!runtime)
            return fatal(cat("Failed building the Runtime: ", runtime.error()));

        auto plugins = builtin_plugins();
        shell::DesktopHooks hooks{&setup_app, &run_command, &open_quick_capture};

        auto context = shell::build_on_context_thread(
            [] { return shell::build_app_context(shell::web_assets()); });
        if (!context) {
            if (context.error().thread_not_created)
                return fatal(
                    cat("unable to create thread with 8MiB stack: ", context.error().error));
            return fatal("the generated application context failed during its creation");
        }

        auto desktop = shell::make_desktop_shell(**runtime, std::move(*context), line.options);
        if (!desktop && desktop.error().no_display) {
            std::fprintf(stderr, "%s\n", desktop.error().message.c_str());
            return kNoDisplay;
        }
        if (!desktop)
            return fatal(cat("error while running the application: ", desktop.error().message));
        // A second start raises the first one's window and ends before it opens anything.
        if (!(*desktop)->claim_application_id())
            return 0;
        for (auto& plugin : plugins) (*desktop)->plugins().add(std::move(plugin));

        AppHandle app(*desktop);
        int code = (*desktop)->run_event_loop(app, std::move(hooks));
        // The last window closed (an exit request has done this already; once more is harmless):
        // the key/value stores are saved and queued analytics events go out before the process ends.
        (*desktop)->plugins().before_exit();
        // The run time lives until the process ends; nothing is torn down.
        (void)runtime->release();
        return code;
    } catch (const std::exception& e) {
        return fatal(cat("the application ended abnormally: ", e.what()));
    } catch (...) {
        return fatal("the application ended abnormally");
    }
}

}  // namespace kelmora
