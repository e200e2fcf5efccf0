#include "shell/app_config.hpp"

#include "build_settings.hpp"

namespace kelmora::shell {

namespace {

// img-src admits the asset protocol (local files under the data directory); the page reaches the
// backend through the web view's message handler, which the policy does not govern.
constexpr std::string_view kCsp =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' asset: asset://localhost blob: data:; font-src 'self' data:; connect-src "
    "'self'";

AppConfig build() {
    AppConfig c;
    c.product_name = "Kelmora";
    c.version = KELMORA_VERSION;
    c.identifier = "com.kelmora.app";
    c.window = WindowConfig{"main", "Kelmora", "index.html", 1200, 800, 800, 600, true, false};
    c.csp = std::string(kCsp);
    c.asset_scope = "$APPDATA/**";
    // An empty setting leaves the list empty: the updater then answers that none is configured.
    if (*build_settings::kUpdaterEndpoint)
        c.updater.endpoints = {build_settings::kUpdaterEndpoint};
    c.updater.pubkey = build_settings::kUpdaterPubkey;
    return c;
}

}  // namespace

std::string_view configured_csp() {
    return kCsp;
}

const AppConfig& app_config() {
    static const AppConfig config = build();
    return config;
}

}  // namespace kelmora::shell
