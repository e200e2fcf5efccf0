#include "shell/painting.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace kelmora::shell {

bool has_render_node(const std::filesystem::path& dri) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec))
        if (std::string_view(it->path().filename().native()).starts_with("renderD"))
            return true;
    return false;
}

void choose_painting() {
    if (!has_render_node())
        ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", /*overwrite=*/0);
}

}  // namespace kelmora::shell
