#pragma once
// The application's fixed configuration: identity, the one window, the page's security policy,
// the asset scope and the updater's settings. Built into the program; never read from a file.
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::shell {

// The content security policy of the page as configured, before the build's script hashes are
// added to script-src.
std::string_view configured_csp();

// The OS plugin's platform value; the page interface object carries the same text.
inline constexpr std::string_view kPlatform = "linux";

// The page's origin and the asset protocol, both custom schemes of the web view.
inline constexpr std::string_view kPageScheme = "kelmora";
inline constexpr std::string_view kPageOrigin = "kelmora://localhost";
inline constexpr std::string_view kAssetScheme = "asset";

struct WindowConfig {
    std::string label;
    std::string title;
    std::string url;  // below the page's origin
    int width = 0, height = 0;
    int min_width = 0, min_height = 0;
    bool center = false;
    bool drag_drop_enabled = true;  // false: dropped files reach the page as drag events only
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;  // Base64 of a minisign public-key file, a build setting
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;  // also names the application data directory
    WindowConfig window;
    std::string csp;
    std::string asset_scope;  // "$APPDATA/**"
    UpdaterConfig updater;
};

const AppConfig& app_config();

}  // namespace kelmora::shell
