// The desktop program's command line.
#include <string_view>

#include "shell/desktop.hpp"

namespace kelmora::shell {

DesktopOptions parse_desktop_options(std::span<char* const> args) {
    DesktopOptions options;
    // Other arguments are ignored, as they always were.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] && std::string_view(args[i]) == "--automation")
            options.automation = true;
    return options;
}

}  // namespace kelmora::shell
