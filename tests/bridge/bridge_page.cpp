#include "bridge_routes.hpp"

namespace kelmora::bridge {

Page serve_get(const shell::AppHandle&, const std::string&) { return Page{}; }

}  // namespace kelmora::bridge
