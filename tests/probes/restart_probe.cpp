// kelmora-restart-probe: asks the process plugin to restart this program and reports each run to
// the file named by PROBE_OUT. With PROBE_REPLACEMENT set, that file is first renamed over this
// program's executable, as an installed update would be.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "command_table.hpp"
#include "ipc/call.hpp"
#include "runtime.hpp"
#include "shell/headless.hpp"
#include "shell/plugins/plugins.hpp"
#include "shell/process_image.hpp"

namespace {

using namespace kelmora;

void report(const std::string& line) {
    std::ofstream(std::getenv("PROBE_OUT"), std::ios::app) << line << "\n";
}

// Records that the plugins were told of the coming end.
class ExitWitness : public shell::Plugin {
  public:
    std::string_view name() const override { return "witness"; }
    bool handle(const shell::PluginCall&) override { return false; }
    void before_exit() override { report("before_exit"); }
};

}  // namespace

int main(int argc, char** argv) {
    std::string args;
    for (int i = 1; i < argc; ++i) args += std::string(" [") + argv[i] + "]";
    if (std::getenv("PROBE_RESTARTED")) {
        report("again" + args);
        return 0;
    }
    report("run" + args);
    (void)shell::process_image();
    if (const char* replacement = std::getenv("PROBE_REPLACEMENT"))
        std::filesystem::rename(replacement, shell::process_image().executable);
    setenv("PROBE_RESTARTED", "1", 1);

    auto runtime = Runtime::build();
    if (!runtime)
        return 3;
    auto headless =
        std::make_shared<shell::HeadlessShell>(**runtime, shell::HeadlessShell::Options{});
    headless->plugins().add(std::make_unique<ExitWitness>());
    headless->plugins().add(shell::plugins::make_process_plugin());
    std::promise<ipc::Answer> answer;
    ipc::Call call{"plugin:process|restart", boost::json::object(), AppHandle(headless),
                   ipc::Responder([&](ipc::Answer a) { answer.set_value(a); })};
    dispatch_page_call(std::move(call), shell::CallOrigin{"main", true, nullptr});
    // Only a failed restart comes back.
    report("answered " + answer.get_future().get().json);
    std::_Exit(2);
}
