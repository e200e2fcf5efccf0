/*
 * Answers GET with a default Page and takes no plugin call.
 */
#include "bridge_routes.hpp"

namespace kelmora::bridge {

Page serve_get(const shell::AppHandle&, const std::string&) { return Page{}; }

bool route_plugin_call(const shell::AppHandle&, ipc::Call&) { return false; }

}  // namespace kelmora::bridge
