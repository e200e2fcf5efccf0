// Stand-in for the embedded page until the generated asset table is part of the build: one small
// document, no scripts. Linked only when src/shell/web_assets.cpp does not exist.
#include "shell/app_config.hpp"
#include "shell/web_assets.hpp"
#include "util.hpp"

namespace kelmora::shell {

std::span<const WebAsset> web_assets() {
    return {};
}
std::span<const std::string_view> web_script_hashes() {
    return {};
}

ServedAsset serve_asset(std::string_view) {
    return ServedAsset{
        "/index.html", "text/html",
        cat("<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Kelmora</title>"
            "</head><body><div id=\"root\"><h1>Kelmora</h1><p>",
            app_config().version, "</p></div></body></html>"),
        true};
}

std::string content_security_policy() {
    return std::string(configured_csp());
}

}  // namespace kelmora::shell
