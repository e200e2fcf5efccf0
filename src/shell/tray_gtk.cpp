// The tray icon (Ayatana AppIndicator) with its menu. The indicator takes its image by icon name
// from a folder, so the stored glyph is written into this run's folder first. Its name ends in
// "-symbolic": panels draw it in their own text colour, so it reads on light and dark panels.
#include <libayatana-appindicator/app-indicator.h>

#include <fstream>

#include "shell/gtk_shell.hpp"
#include "util.hpp"

namespace kelmora::shell {

namespace {

struct TrayIcon {
    GObjectRef<AppIndicator> indicator;
    GtkWidget* menu = nullptr;
    std::function<void(std::string_view)> on_select;
    std::vector<std::string> ids;   // one per menu item, addressed by the activate callbacks
    std::vector<GtkWidget*> items;  // the menu items of `ids`, owned by `menu`
};

constexpr const char* kGlyphName = "kelmora-tray-symbolic";

// The glyph's folder (icon kGlyphName); nullopt when it cannot be stored.
std::optional<std::filesystem::path> store_glyph(const std::optional<RunFolder>& folder,
                                                 std::span<const std::uint8_t> svg) {
    if (!folder || svg.empty())
        return std::nullopt;
    std::ofstream out(folder->path() / cat(kGlyphName, ".svg"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(svg.data()), static_cast<std::streamsize>(svg.size()));
    if (!out)
        return std::nullopt;
    return folder->path();
}

void on_activate(GtkMenuItem*, gpointer data) {
    auto* entry = static_cast<std::pair<TrayIcon*, std::size_t>*>(data);
    auto& [tray, index] = *entry;
    if (tray->on_select)
        tray->on_select(tray->ids[index]);
}

}  // namespace

std::expected<void, std::string> GtkShell::do_build_tray(TrayMenu menu) {
    // The setup step builds it from a worker; the widgets belong to the main thread.
    if (!on_main_thread()) {
        std::expected<void, std::string> built;
        run_on_main_and_wait([&] { built = do_build_tray(std::move(menu)); });
        return built;
    }
    auto tray = std::make_shared<TrayIcon>();
    tray->on_select = std::move(menu.on_select);
    tray->menu = gtk_menu_new();
    if (!tray->menu)
        return std::unexpected(std::string("cannot create the tray menu"));
    for (const auto& item : menu.items) {
        GtkWidget* widget = item.id.empty() ? gtk_separator_menu_item_new()
                                            : gtk_menu_item_new_with_label(item.label.c_str());
        if (!widget)
            return std::unexpected(cat("cannot create the tray menu item ", item.id));
        if (!item.id.empty()) {
            tray->ids.push_back(item.id);
            tray->items.push_back(widget);
            auto* entry = new std::pair<TrayIcon*, std::size_t>(tray.get(), tray->ids.size() - 1);
            g_signal_connect_data(
                widget, "activate", G_CALLBACK(&on_activate), entry,
                [](gpointer p, GClosure*) {
                    delete static_cast<std::pair<TrayIcon*, std::size_t>*>(p);
                },
                GConnectFlags{});
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu), widget);
    }
    gtk_widget_show_all(tray->menu);

    // Without a usable glyph the icon goes without an image.
    auto dir = store_glyph(run_folder_, menu.icon_svg);
    tray->indicator = GObjectRef<AppIndicator>(
        dir ? app_indicator_new_with_path("kelmora", kGlyphName,
                                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS, dir->c_str())
            : app_indicator_new("kelmora", "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
    if (!tray->indicator)
        return std::unexpected(std::string("cannot create the tray icon"));
    app_indicator_set_status(tray->indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    app_indicator_set_menu(tray->indicator.get(), GTK_MENU(tray->menu));
    tray_ = std::move(tray);
    return {};
}

bool GtkShell::select_tray_item(std::string_view id) {
    auto* tray = static_cast<TrayIcon*>(tray_.get());
    if (!tray)
        return false;
    for (std::size_t i = 0; i < tray->ids.size(); ++i) {
        if (tray->ids[i] == id) {
            gtk_menu_item_activate(GTK_MENU_ITEM(tray->items[i]));
            return true;
        }
    }
    return false;
}

}  // namespace kelmora::shell
