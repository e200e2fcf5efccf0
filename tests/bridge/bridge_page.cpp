// The page over HTTP: the embedded table with the bridge's page interface script injected into
// the document, and the asset protocol as GET /asset/<percent-encoded absolute path>.
#include <array>
#include <expected>
#include <fstream>
#include <iterator>
#include <string_view>

#include "bridge_routes.hpp"
#include "shell/asset_scope.hpp"
#include "shell/shell.hpp"
#include "shell/web_assets.hpp"

namespace kelmora::bridge {

extern const std::string_view kBridgeIpcScript;

namespace {

using boost::beast::http::status;

constexpr std::string_view kScriptPath = "/__bridge/ipc.js";
constexpr std::string_view kAssetPrefix = "/asset/";

// A classic script runs while the document is parsed, before the page's module bundle (which is
// deferred), like the shell's injection at document start.
std::string inject_script(std::string document) {
    const std::string tag = "<script src=\"" + std::string(kScriptPath) + "\"></script>\n";
    auto head_end = document.find("</head>");
    document.insert(head_end == std::string::npos ? 0 : head_end, tag);
    return document;
}

// The script comes from 'self', which script-src already admits; its calls and the event stream
// go to this origin, which connect-src must admit as well.
std::string bridge_policy() {
    constexpr std::array<std::string_view, 1> self{"'self'"};
    return shell::policy_with_sources(shell::content_security_policy(), "connect-src", self);
}

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Page local_file(const AppHandle& app, std::string_view encoded) {
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    auto data_dir = app->app_data_dir();
    if (!data_dir)
        return Page{status::internal_server_error, {}, data_dir.error()};
    auto real = shell::resolve_asset_path(*data_dir, encoded);
    if (!real)
        return Page{status::forbidden, {{"Content-Type", "text/plain"}}, real.error()};
    auto body = read_whole_file(*real);
    if (!body)
        return Page{status::not_found, {{"Content-Type", "text/plain"}}, body.error()};
    return Page{status::ok,
                {{"Content-Type", std::string(shell::asset_content_type(*real))}},
                std::move(*body)};
}

}  // namespace

Page serve_get(const AppHandle& app, const std::string& target) {
    if (target.starts_with(kAssetPrefix))
        return local_file(app, std::string_view(target).substr(kAssetPrefix.size()));
    if (target == kScriptPath)
        return Page{
            status::ok, {{"Content-Type", "text/javascript"}}, std::string(kBridgeIpcScript)};
    auto asset = shell::serve_asset(target);
    Page page{status::ok, {{"Content-Type", asset.content_type}}, std::move(asset.body)};
    if (asset.is_document) {
        page.body = inject_script(std::move(page.body));
        page.headers.emplace_back("Content-Security-Policy", bridge_policy());
        page.headers.emplace_back("Cache-Control", "no-store");
    }
    return page;
}

}  // namespace kelmora::bridge
