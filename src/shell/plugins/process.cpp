// plugin:process: end or restart the program (after an update).
#include <spawn.h>

#include <cstring>

#include "shell/plugins/plugins.hpp"
#include "util.hpp"

extern char** environ;

namespace kelmora::shell::plugins {

namespace {

void exit(const PluginCall& call) {
    auto code = int_arg(call.args, "code").value_or(0);
    call.responder().resolve("null");
    call.app()->exit(static_cast<int>(code));
}

// Starts a new copy of the program, then ends this one.
void restart(const PluginCall& call) {
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    if (int rc = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ); rc != 0)
        return call.responder().reject(cat("Failed to restart: ", std::strerror(rc)));
    call.responder().resolve("null");
    call.app()->exit(0);
}

constexpr CommandEntry kCommands[] = {
    {"exit", &exit},
    {"restart", &restart},
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() {
    return std::make_unique<TablePlugin>("process", kCommands);
}

}  // namespace kelmora::shell::plugins
