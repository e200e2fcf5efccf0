#include "bridge_routes.hpp"

namespace kelmora::bridge {

bool route_plugin_call(const shell::AppHandle&, ipc::Call&) { return false; }

}  // namespace kelmora::bridge
