/*
 * Looks for a render node in the DRM folder and, without one, switches WebKit to CPU painting
 * through an environment variable, which processes started later inherit.
 */
#include "shell/painting.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace kelmora::shell {

bool has_render_node(const std::filesystem::path& dri) {
    std::error_code ec;
    // A missing or unreadable folder sets `ec` and so counts as having no render node.
    for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec))
        if (std::string_view(it->path().filename().native()).starts_with("renderD"))
            return true;
    return false;
}

Painting choose_painting(const std::filesystem::path& dri) {
    if (::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING") || has_render_node(dri))
        return Painting::webkit_default;
    ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", /*overwrite=*/1);
    return Painting::cpu;
}

}  // namespace kelmora::shell
