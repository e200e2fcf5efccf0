#include "bridge_routes.hpp"
#include "shell/plugin.hpp"

namespace kelmora::bridge {

// The bridge's page is the program's own page in the window "main"; events reach it through the
// event stream, so no page link is needed.
bool route_plugin_call(const AppHandle&, ipc::Call& call) {
    static const shell::CallOrigin origin{"main", true, nullptr};
    return shell::dispatch_plugin_call(call, origin);
}

}  // namespace kelmora::bridge
