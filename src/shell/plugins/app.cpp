// plugin:app (identity queries) and plugin:os (facts about the system).
#include <sys/utsname.h>
#include <unistd.h>

#include "shell/app_config.hpp"
#include "shell/plugins/plugins.hpp"
#include "base/system_info.hpp"

namespace kelmora::shell::plugins {

namespace {

// The text goes out as a JSON string value, so quotes and backslashes in it are escaped on the way
// to the page.
void answer_text(const PluginCall& call, std::string_view text) {
    resolve_value(call, boost::json::string(text));
}

// App events of mobile platforms (back button and the like) never occur here; a listener is
// accepted and simply never called.
void accept_app_listener(const PluginCall& call) {
    call.responder().resolve("null");
}

// The names are the part of the key after "|". A command needs its entry here to be answered and
// one in kHeld to pass the permission check.
constexpr CommandEntry kAppCommands[] = {
    {"version", [](const PluginCall& c) { answer_text(c, app_config().version); }},
    {"name", [](const PluginCall& c) { answer_text(c, app_config().product_name); }},
    {"identifier", [](const PluginCall& c) { answer_text(c, app_config().identifier); }},
    {"shell_version", [](const PluginCall& c) { answer_text(c, app_config().version); }},
    // Not an installed bundle of any packaging format the page knows.
    {"bundle_type", [](const PluginCall& c) { c.responder().resolve("null"); }},
    {"register_listener", &accept_app_listener},
    {"remove_listener", &accept_app_listener},
};

// The answer is fixed by the target the program was built for, not by the running kernel: a 32-bit
// x86 build on a 64-bit system answers "x86". Only a target not listed here asks uname.
std::string arch() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "x86";
#elif defined(__arm__)
    return "arm";
#elif defined(__riscv)
    return "riscv64";
#else
    struct utsname u {};
    return uname(&u) == 0 ? u.machine : "unknown";
#endif
}

std::string kernel_release() {
    // The text is copied into the returned string before `u` goes out of scope. A failing uname
    // gives an empty version rather than an error.
    struct utsname u {};
    return uname(&u) == 0 ? u.release : "";
}

boost::json::value locale() {
    // Without a locale tag the page receives JSON null, not an empty text.
    auto tag = messages_locale();
    return tag ? boost::json::value(boost::json::string(*tag)) : boost::json::value(nullptr);
}

void hostname(const PluginCall& call) {
    char buf[256] = {};
    // One byte is held back because gethostname need not terminate a name it cuts short; the
    // zeroed buffer then still ends in a zero.
    if (gethostname(buf, sizeof buf - 1) != 0)
        return call.responder().resolve("null");
    answer_text(call, buf);
}

// "version" is the kernel's release, not that of the distribution.
constexpr CommandEntry kOsCommands[] = {
    {"platform", [](const PluginCall& c) { answer_text(c, kPlatform); }},
    {"os_type", [](const PluginCall& c) { answer_text(c, kPlatform); }},
    {"family", [](const PluginCall& c) { answer_text(c, "unix"); }},
    {"arch", [](const PluginCall& c) { answer_text(c, arch()); }},
    {"exe_extension", [](const PluginCall& c) { answer_text(c, ""); }},
    {"version", [](const PluginCall& c) { answer_text(c, kernel_release()); }},
    {"locale", [](const PluginCall& c) { resolve_value(c, locale()); }},
    {"hostname", &hostname},
};

}  // namespace

// The name given here is what the registry matches against the part between "plugin:" and "|", so
// it must agree with the table of grants.
std::unique_ptr<Plugin> make_app_plugin() {
    return std::make_unique<TablePlugin>("app", kAppCommands);
}
std::unique_ptr<Plugin> make_os_plugin() {
    return std::make_unique<TablePlugin>("os", kOsCommands);
}

}  // namespace kelmora::shell::plugins
