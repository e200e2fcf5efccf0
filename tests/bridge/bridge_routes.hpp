#pragma once
// What the bridge serves besides /invoke and /events.
#include <string>
#include <utility>
#include <vector>

#include <boost/beast/http/status.hpp>

#include "ipc/call.hpp"

namespace kelmora::bridge {

struct Page {
    boost::beast::http::status status = boost::beast::http::status::not_found;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// GET requests: the embedded page with a script that installs the page interface over HTTP and
// server-sent events, its assets, and /asset/<percent-encoded absolute path>. (bridge_page.cpp)
Page serve_get(const AppHandle& app, const std::string& target);

// "plugin:..." calls, answered by the headless shell's plugins after the permission check;
// false when the call is not a plugin call. (bridge_plugins.cpp)
bool route_plugin_call(const AppHandle& app, ipc::Call& call);

}  // namespace kelmora::bridge
