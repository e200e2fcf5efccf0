// The desktop program's command line.
#include <string_view>

#include "shell/desktop.hpp"

namespace kelmora::shell {

// Reads the arguments from index 1, past the program name. Switches add up, while an argument not
// understood returns at once, keeping the options set before it. So "--version --help --capture"
// gives the version action with capture set, and "--help foo" gives unknown with "foo".
CommandLine parse_command_line(std::span<char* const> args) {
    CommandLine line;
    bool asked = false;  // "--help" or "--version" seen
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A null entry reads as an empty string, which matches no option and so ends as unknown.
        std::string_view arg = args[i] ? args[i] : "";
        if (arg == "--automation") {
            line.options.automation = true;
        } else if (arg == "--capture") {
            line.options.capture = true;
        } else if (arg == "-h" || arg == "--help" || arg == "-V" || arg == "--version") {
            if (!asked)
                line.action = arg == "-h" || arg == "--help" ? CommandLine::Action::help
                                                             : CommandLine::Action::version;
            asked = true;
        } else {
            line.action = CommandLine::Action::unknown;
            line.unknown = std::string(arg);
            return line;
        }
    }
    return line;
}

// Leaves out "--automation", which the parser takes; an option for users has to be added in both
// places.
const char* usage_text() {
    return "Usage: kelmora [--capture] [-h | --help] [-V | --version]\n"
           "Starts Kelmora, or raises its window when it already runs.\n"
           "\n"
           "      --capture  open quick capture (starting Kelmora first when it is not running)\n"
           "  -h, --help     print this help and exit\n"
           "  -V, --version  print the version and exit\n";
}

}  // namespace kelmora::shell
