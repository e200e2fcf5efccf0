// plugin:process: end or restart the program (after an update).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "shell/plugins/plugins.hpp"
#include "shell/process_image.hpp"
#include "util.hpp"

namespace kelmora::shell::plugins {

namespace {

struct ExitArgs {
    std::optional<std::int32_t> code;
};
KELMORA_RECORD(ExitArgs, code)

void exit(const PluginCall& call) {
    auto args = plugin_args<ExitArgs>(call);
    if (!args)
        return;
    call.responder().resolve("null");
    call.app()->exit(args->code.value_or(0));
}

// Runs the program again in this process, from the path it was started from and with the same
// arguments. The process is replaced, so there is one instance at any time and the database is
// never open twice.
void restart(const PluginCall& call) {
    const auto& image = process_image();
    if (image.executable.empty())
        return call.responder().reject("Failed to restart: the program's path is unknown");
    call.app()->plugins().before_exit();
    std::vector<char*> argv;
    std::vector<std::string> args = image.arguments;
    if (args.empty())
        args.push_back(image.executable.string());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(image.executable.c_str(), argv.data());
    call.responder().reject(cat("Failed to restart: ", std::strerror(errno)));
}

constexpr CommandEntry kProcessCommands[] = {
    {"exit", &exit},
    {"restart", &restart},
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() {
    return std::make_unique<TablePlugin>("process", kProcessCommands);
}

}  // namespace kelmora::shell::plugins
